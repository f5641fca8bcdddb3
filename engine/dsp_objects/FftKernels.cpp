#include "FftKernels.h"

#include "FftLanePasses.h"
#include "engine/core/SinglePrecisionSine.h"
#include "engine/simd/ProcessorFeatures.h"

#include <emmintrin.h>

#include <cmath>
#include <cstdint>

// The transform is Ooura's radix-4 complex DFT: a bit-reversal permutation,
// then radix-4 passes of growing span whose groups take their twiddles from
// a bit-reversed table, and a last radix-4 or radix-2 pass. The passes
// compute the e^(+i) sum; the e^(-i) sum conjugates the data on the way in
// (in the permutation) and on the way out (in the last pass).

namespace DSP_OBJECTS {
namespace {

// Transforms of this many floats or more run eight butterflies at a time.
constexpr int kLaneFloats = 64;

struct Complex {
    float re;
    float im;
};

// One point's two floats in the low half of a register, its imaginary
// part negated in the conjugating form (a sign flip, as negation is).
template <bool Conjugate>
inline __m128 LoadPointBits(const float* p) noexcept
{
    const __m128 v = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
    if constexpr (Conjugate)
        return _mm_xor_ps(v, _mm_setr_ps(0.0f, -0.0f, 0.0f, 0.0f));
    else
        return v;
}

inline void StorePointBits(float* p, __m128 v) noexcept
{
    _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
}

// Exchanges the points at float indices i and j; the conjugating form also
// negates both imaginary parts.
template <bool Conjugate>
inline void Exchange(float* a, int i, int j) noexcept
{
    const __m128 x = LoadPointBits<Conjugate>(a + i);
    const __m128 y = LoadPointBits<Conjugate>(a + j);
    StorePointBits(a + i, y);
    StorePointBits(a + j, x);
}

// A point that the permutation leaves in place.
template <bool Conjugate>
inline void Keep(float* a, int i) noexcept
{
    if constexpr (Conjugate)
        a[i + 1] = -a[i + 1];
}

// Moves point j of the n / 2 points of `a` to the index whose bits are
// those of j reversed. The index table ip[k] (k below m) holds the reversed
// high bits of every index; the loops then visit each exchanged pair once.
template <bool Conjugate>
void BitReverse(int n, int* ip, float* a) noexcept
{
    ip[0] = 0;
    int l = n;
    int m = 1;
    while ((m << 3) < l) {
        l >>= 1;
        for (int j = 0; j < m; ++j)
            ip[m + j] = ip[j] + l;
        m <<= 1;
    }
    const int m2 = 2 * m;
    if ((m << 3) == l) {
        // An even number of index bits: low bits, two middle bits, high
        // bits; the middle bits 01 and 10 trade places.
        for (int k = 0; k < m; ++k) {
            for (int j = 0; j < k; ++j) {
                int j1 = 2 * j + ip[k];
                int k1 = 2 * k + ip[j];
                Exchange<Conjugate>(a, j1, k1);
                j1 += m2;
                k1 += 2 * m2;
                Exchange<Conjugate>(a, j1, k1);
                j1 += m2;
                k1 -= m2;
                Exchange<Conjugate>(a, j1, k1);
                j1 += m2;
                k1 += 2 * m2;
                Exchange<Conjugate>(a, j1, k1);
            }
            const int k1 = 2 * k + ip[k];
            Keep<Conjugate>(a, k1);
            Exchange<Conjugate>(a, k1 + m2, k1 + 2 * m2);
            Keep<Conjugate>(a, k1 + 3 * m2);
        }
    } else {
        // An odd number: one middle bit, which reversal keeps.
        for (int k = 0; k < m; ++k) {
            for (int j = 0; j < k; ++j) {
                const int j1 = 2 * j + ip[k];
                const int k1 = 2 * k + ip[j];
                Exchange<Conjugate>(a, j1, k1);
                Exchange<Conjugate>(a, j1 + m2, k1 + m2);
            }
            const int k1 = 2 * k + ip[k];
            Keep<Conjugate>(a, k1);
            Keep<Conjugate>(a, k1 + m2);
        }
    }
}

// The twiddles of groups 2t and 2t + 1 of a pass: group g turns by table
// entry g, so the two share w2 (entry t, turned by a quarter for the odd
// group).
struct GroupTurns {
    Complex w1, w2, w3;
};

inline void PairTurns(const float* w, int t, GroupTurns& even, GroupTurns& odd) noexcept
{
    const int k1 = 2 * t;
    const int k2 = 2 * k1;
    const Complex w2{w[k1], w[k1 + 1]};
    Complex w1{w[k2], w[k2 + 1]};
    even = {w1, w2, Complex{w1.re - 2 * w2.im * w1.im, 2 * w2.im * w1.re - w1.im}};
    w1 = Complex{w[k2 + 2], w[k2 + 3]};
    odd = {w1, Complex{-w2.im, w2.re},
           Complex{w1.re - 2 * w2.re * w1.im, 2 * w2.re * w1.re - w1.im}};
}

inline GroupTurns TurnsOf(const float* w, int group) noexcept
{
    GroupTurns even, odd;
    PairTurns(w, group / 2, even, odd);
    return group % 2 == 0 ? even : odd;
}

// Writes one group's turns as lane `lane` of six vectors of eight floats.
void PutTurns(float* vectors, int lane, const GroupTurns& t) noexcept
{
    const float values[6] = {t.w1.re, t.w1.im, t.w2.re, t.w2.im, t.w3.re, t.w3.im};
    for (int k = 0; k < 6; ++k)
        vectors[8 * k + lane] = values[k];
}

// Transforms of fewer than 32 points, after the permutation: one butterfly
// at a time.
inline Quad<float> LoadQuad(const float* a, int j, int l) noexcept
{
    return {{a[j], a[j + 1]},
            {a[j + l], a[j + l + 1]},
            {a[j + 2 * l], a[j + 2 * l + 1]},
            {a[j + 3 * l], a[j + 3 * l + 1]}};
}

inline void StoreQuad(float* a, int j, int l, const Quad<float>& q) noexcept
{
    const Point<float> points[4] = {q.p0, q.p1, q.p2, q.p3};
    for (int k = 0; k < 4; ++k) {
        a[j + k * l] = points[k].re;
        a[j + k * l + 1] = points[k].im;
    }
}

template <bool Conjugate>
void SmallPasses(int n, float* a, const float* w) noexcept
{
    int l = 2;
    for (; 4 * l < n; l *= 4) {
        const int m = 4 * l;
        for (int group = 0; m * group < n; ++group) {
            const GroupTurns turns = TurnsOf(w, group);
            const Turns<float> t{turns.w1.re, turns.w1.im, turns.w2.re,
                                 turns.w2.im, turns.w3.re, turns.w3.im};
            for (int j = m * group; j < m * group + l; j += 2) {
                Quad<float> q = LoadQuad(a, j, l);
                if (group == 0)
                    ButterflyPlain(q);
                else if (group == 1)
                    ButterflyEighth(q, w[2]);
                else
                    Butterfly(q, t);
                StoreQuad(a, j, l, q);
            }
        }
    }
    if (4 * l == n) {
        for (int j = 0; j < l; j += 2) {
            Quad<float> q = LoadQuad(a, j, l);
            if constexpr (Conjugate)
                ButterflyConjugate(q);
            else
                ButterflyPlain(q);
            StoreQuad(a, j, l, q);
        }
        return;
    }
    for (int j = 0; j < l; j += 2) {
        Point<float> p0{a[j], a[j + 1]};
        Point<float> p1{a[j + l], a[j + l + 1]};
        ButterflyTwo<Conjugate>(p0, p1);
        a[j] = p0.re;
        a[j + 1] = p0.im;
        a[j + l] = p1.re;
        a[j + l + 1] = p1.im;
    }
}

// The form of FftLanePasses.h for processors without AVX2, its own type:
// eight floats in two SSE2 registers.
struct Sse2Form {
    using Lanes = Sse2Form;

    __m128 lo;
    __m128 hi;

    static Sse2Form Load(const float* p) noexcept { return {_mm_loadu_ps(p), _mm_loadu_ps(p + 4)}; }
    static void Store(float* p, Sse2Form v) noexcept
    {
        _mm_storeu_ps(p, v.lo);
        _mm_storeu_ps(p + 4, v.hi);
    }
    static Sse2Form Splat(const float* p) noexcept
    {
        const __m128 v = _mm_load1_ps(p);
        return {v, v};
    }
    static void Transpose4(Sse2Form& a, Sse2Form& b, Sse2Form& c, Sse2Form& d) noexcept
    {
        _MM_TRANSPOSE4_PS(a.lo, b.lo, c.lo, d.lo);
        _MM_TRANSPOSE4_PS(a.hi, b.hi, c.hi, d.hi);
    }
    static Sse2Form Lows(Sse2Form a, Sse2Form b) noexcept { return {a.lo, b.lo}; }
    static Sse2Form Highs(Sse2Form a, Sse2Form b) noexcept { return {a.hi, b.hi}; }
    static Sse2Form LowHigh(Sse2Form a, Sse2Form b) noexcept { return {a.lo, b.hi}; }
    template <int kMask>
    static Sse2Form Blend(Sse2Form a, Sse2Form b) noexcept
    {
        const auto select = [](__m128 x, __m128 y, int bits) {
            const __m128 mask = _mm_castsi128_ps(_mm_setr_epi32(
                -(bits & 1), -((bits >> 1) & 1), -((bits >> 2) & 1), -((bits >> 3) & 1)));
            return _mm_or_ps(_mm_and_ps(mask, y), _mm_andnot_ps(mask, x));
        };
        return {select(a.lo, b.lo, kMask & 15), select(a.hi, b.hi, kMask >> 4)};
    }
    static void StoreInterleaved(float* p, Sse2Form re, Sse2Form im) noexcept
    {
        _mm_storeu_ps(p, _mm_unpacklo_ps(re.lo, im.lo));
        _mm_storeu_ps(p + 4, _mm_unpackhi_ps(re.lo, im.lo));
        _mm_storeu_ps(p + 8, _mm_unpacklo_ps(re.hi, im.hi));
        _mm_storeu_ps(p + 12, _mm_unpackhi_ps(re.hi, im.hi));
    }
    static void Transpose8(Sse2Form* rows) noexcept
    {
        _MM_TRANSPOSE4_PS(rows[0].lo, rows[1].lo, rows[2].lo, rows[3].lo);
        _MM_TRANSPOSE4_PS(rows[4].hi, rows[5].hi, rows[6].hi, rows[7].hi);
        _MM_TRANSPOSE4_PS(rows[0].hi, rows[1].hi, rows[2].hi, rows[3].hi);
        _MM_TRANSPOSE4_PS(rows[4].lo, rows[5].lo, rows[6].lo, rows[7].lo);
        // The off-diagonal quarters trade places.
        for (int k = 0; k < 4; ++k) {
            const __m128 upper = rows[k].hi;
            rows[k].hi = rows[k + 4].lo;
            rows[k + 4].lo = upper;
        }
    }
};

inline Sse2Form operator+(Sse2Form a, Sse2Form b) noexcept
{
    return {_mm_add_ps(a.lo, b.lo), _mm_add_ps(a.hi, b.hi)};
}
inline Sse2Form operator-(Sse2Form a, Sse2Form b) noexcept
{
    return {_mm_sub_ps(a.lo, b.lo), _mm_sub_ps(a.hi, b.hi)};
}
inline Sse2Form operator*(Sse2Form a, Sse2Form b) noexcept
{
    return {_mm_mul_ps(a.lo, b.lo), _mm_mul_ps(a.hi, b.hi)};
}
inline Sse2Form operator-(Sse2Form a) noexcept
{
    const __m128 sign = _mm_set1_ps(-0.0f);
    return {_mm_xor_ps(a.lo, sign), _mm_xor_ps(a.hi, sign)};
}

// The passes in this processor's form, chosen when the engine loads.
const FftLaneKernels kLaneKernels = simd::HasAvx2() ? kFftAvx2Kernels : kFftSse2Kernels;

template <bool Conjugate>
void Transform(int n, float* a, int* ip, const float* w) noexcept
{
    if (n >= kLaneFloats) {
        BitReverse<Conjugate>(n, ip + 2, a);
        const FftLaneKernels& lanes = kLaneKernels;
        (Conjugate ? lanes.conjugatePasses : lanes.passes)(n, a, w);
    } else if (n > 4) {
        BitReverse<Conjugate>(n, ip + 2, a);
        SmallPasses<Conjugate>(n, a, w);
    } else if (n == 4) {
        // Two points: both signs give the same sums.
        Point<float> p0{a[0], a[1]};
        Point<float> p1{a[2], a[3]};
        ButterflyTwo<false>(p0, p1);
        a[0] = p0.re;
        a[1] = p0.im;
        a[2] = p1.re;
        a[3] = p1.im;
    }
}

} // namespace

constinit const FftLaneKernels kFftSse2Kernels = FftLanePasses<Sse2Form>::Kernels();

int FftTwiddleFloats(int points) noexcept
{
    // The turns of N/4 groups and of N/32 chunks, 6 and 48 floats each.
    return points / 2 + (2 * points >= kLaneFloats ? 3 * points : 0);
}

void FftMakeTwiddles(int n, int* ip, float* w) noexcept
{
    const int nw = n >> 2;
    ip[0] = nw;
    ip[1] = 1;
    if (nw <= 2)
        return;
    const int nwh = nw >> 1;
    const float delta = static_cast<float>(std::atan(1.0) / nwh);
    w[0] = 1.0f;
    w[1] = 0.0f;
    w[nwh] = static_cast<float>(std::cos(static_cast<double>(static_cast<float>(nwh) * delta)));
    w[nwh + 1] = w[nwh];
    if (nwh > 2) {
        // Up to an eighth of the circle directly, the rest of the quarter by
        // the complement, so both halves carry the same rounding.
        for (int j = 2; j < nwh; j += 2) {
            const double theta = static_cast<float>(j) * delta;
            const float x = static_cast<float>(std::cos(theta));
            const float y = static_cast<float>(std::sin(theta));
            w[j] = x;
            w[j + 1] = y;
            w[nw - j] = y;
            w[nw - j + 1] = x;
        }
        BitReverse<false>(nw, ip + 2, w);
    }
    if (n < kLaneFloats)
        return;
    // The eight-lane passes read every group's turns ready made, so that
    // each butterfly takes them straight from memory.
    constexpr int kTurnsFloats = FftLanePasses<Sse2Form>::kTurnsFloats;
    constexpr int kChunkFloats = FftLanePasses<Sse2Form>::kChunkFloats;
    float* turns = w + nw;
    for (int group = 0; 2 * group < nw; ++group)
        PutTurns(turns + kTurnsFloats * (group / 8), group % 8, TurnsOf(w, group));
    float* halfTurns = w + n;
    for (int chunk = 0; kChunkFloats * chunk < n; ++chunk) {
        GroupTurns even, odd;
        PairTurns(w, chunk, even, odd);
        for (int lane = 0; lane < 4; ++lane) {
            PutTurns(halfTurns + kTurnsFloats * chunk, lane, even);
            PutTurns(halfTurns + kTurnsFloats * chunk, lane + 4, odd);
        }
    }
}

void FftForward(int n, float* a, int* ip, const float* w) noexcept
{
    Transform<true>(n, a, ip, w);
}

void FftInverse(int n, float* a, int* ip, const float* w) noexcept
{
    Transform<false>(n, a, ip, w);
}

void FftToLaneOrder(int n, float* a, int* ip) noexcept
{
    BitReverse<false>(n, ip + 2, a);
    kLaneKernels.toLaneOrder(n, a);
}

void FftInverseFromLaneOrder(int n, float* a, const float* w) noexcept
{
    kLaneKernels.inverseFromLaneOrder(n, a, w);
}

void FftInverseOfProduct(int n, float* y, const float* x, const float* h, const float* w) noexcept
{
    kLaneKernels.inverseOfProduct(n, y, x, h, w);
}

void FftInverseOfProductOverlapAdd(int n, const float* x, const float* h, const float* w,
                                   float* work, float* overlap, float* sums,
                                   std::ptrdiff_t sumsStride) noexcept
{
    kLaneKernels.inverseOfProductOverlapAdd(n, x, h, w, work, overlap, sums, sumsStride);
}

int FftWorkAreaInts(int points) noexcept
{
    return static_cast<int>(std::sqrt(static_cast<double>(points))) + 3;
}

} // namespace DSP_OBJECTS
