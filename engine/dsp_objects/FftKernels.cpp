#include "FftKernels.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>

// The transform is Ooura's radix-4 complex DFT: a bit-reversal permutation,
// then radix-4 passes of growing span whose groups take their twiddles from
// a bit-reversed table, and a last radix-4 or radix-2 pass. The passes
// compute the e^(+i) sum; the e^(-i) sum conjugates the data on the way in
// (in the permutation) and on the way out (in the last pass).

namespace DSP_OBJECTS {
namespace {

constexpr std::align_val_t kWorkAreaAlignment{16};

struct Complex {
    float re;
    float im;
};

// Exchanges the points at float indices i and j; the conjugating form also
// negates both imaginary parts.
template <bool Conjugate>
inline void Exchange(float* a, int i, int j) noexcept
{
    const float xr = a[i];
    const float xi = a[i + 1];
    a[i] = a[j];
    a[i + 1] = Conjugate ? -a[j + 1] : a[j + 1];
    a[j] = xr;
    a[j + 1] = Conjugate ? -xi : xi;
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

// The butterflies are written once over a lane type: a float for one
// butterfly, or Lanes4 for four neighbouring butterflies (points j to j + 3
// of each input), which the passes of transforms of 16 points or more run
// side by side. Each lane computes exactly the operations of the scalar
// butterfly in the same order, so both give the same bits.
struct Lanes4 {
    __m128 v;
};
inline Lanes4 operator+(Lanes4 a, Lanes4 b) noexcept
{
    return {_mm_add_ps(a.v, b.v)};
}
inline Lanes4 operator-(Lanes4 a, Lanes4 b) noexcept
{
    return {_mm_sub_ps(a.v, b.v)};
}
inline Lanes4 operator*(Lanes4 a, Lanes4 b) noexcept
{
    return {_mm_mul_ps(a.v, b.v)};
}
inline Lanes4 operator-(Lanes4 a) noexcept
{
    return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))};
}

template <typename T>
struct Point {
    T re;
    T im;
};

template <typename T>
inline T Broadcast(float v) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return v;
    else
        return Lanes4{_mm_set1_ps(v)};
}

// Points per step of a loop over butterflies: floats advance by twice this.
template <typename T>
inline constexpr int kPoints = std::is_same_v<T, float> ? 1 : 4;

// Between their first and last pass, the four-lane transforms keep the
// data in blocks: the 8 floats from a multiple of 8 hold the real parts of
// four consecutive points, then their imaginary parts, so that the lanes
// load and store without shuffles. One butterfly at a time keeps the
// interleaved order.
template <typename T>
inline Point<T> Load(const float* a, int j) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return {a[j], a[j + 1]};
    else
        return {Lanes4{_mm_loadu_ps(a + j)}, Lanes4{_mm_loadu_ps(a + j + 4)}};
}

template <typename T>
inline void Store(float* a, int j, Point<T> p) noexcept
{
    if constexpr (std::is_same_v<T, float>) {
        a[j] = p.re;
        a[j + 1] = p.im;
    } else {
        _mm_storeu_ps(a + j, p.re.v);
        _mm_storeu_ps(a + j + 4, p.im.v);
    }
}

// The last pass's store: interleaved again.
template <typename T>
inline void StoreInterleaved(float* a, int j, Point<T> p) noexcept
{
    if constexpr (std::is_same_v<T, float>) {
        Store(a, j, p);
    } else {
        _mm_storeu_ps(a + j, _mm_unpacklo_ps(p.re.v, p.im.v));
        _mm_storeu_ps(a + j + 4, _mm_unpackhi_ps(p.re.v, p.im.v));
    }
}

// The four points of a radix-4 butterfly at j, j + l, j + 2l, j + 3l.
template <typename T>
struct Quad {
    Quad() noexcept = default;
    Quad(const float* a, int j, int l) noexcept
        : p0(Load<T>(a, j)), p1(Load<T>(a, j + l)), p2(Load<T>(a, j + 2 * l)),
          p3(Load<T>(a, j + 3 * l))
    {
    }
    void StoreTo(float* a, int j, int l) const noexcept
    {
        Store(a, j, p0);
        Store(a, j + l, p1);
        Store(a, j + 2 * l, p2);
        Store(a, j + 3 * l, p3);
    }
    void StoreInterleavedTo(float* a, int j, int l) const noexcept
    {
        StoreInterleaved(a, j, p0);
        StoreInterleaved(a, j + l, p1);
        StoreInterleaved(a, j + 2 * l, p2);
        StoreInterleaved(a, j + 3 * l, p3);
    }
    Point<T> p0, p1, p2, p3;
};

// The sums and differences every butterfly but the last forward one
// starts from: x0 = p0 + p1, x1 = p0 - p1, x2 = p2 + p3, x3 = p2 - p3.
template <typename T>
struct Sums {
    explicit Sums(const Quad<T>& q) noexcept
        : x0r(q.p0.re + q.p1.re), x0i(q.p0.im + q.p1.im), x1r(q.p0.re - q.p1.re),
          x1i(q.p0.im - q.p1.im), x2r(q.p2.re + q.p3.re), x2i(q.p2.im + q.p3.im),
          x3r(q.p2.re - q.p3.re), x3i(q.p2.im - q.p3.im)
    {
    }
    T x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i;
};

// Radix-4 butterfly whose outputs turn by w1, w2 = w1^2 and w3 = w1^3,
// given lane by lane.
template <typename T>
struct Turns {
    T w1r, w1i, w2r, w2i, w3r, w3i;
};

template <typename T>
inline Turns<T> Broadcast(Complex w1, Complex w2, Complex w3) noexcept
{
    return {Broadcast<T>(w1.re), Broadcast<T>(w1.im), Broadcast<T>(w2.re),
            Broadcast<T>(w2.im), Broadcast<T>(w3.re), Broadcast<T>(w3.im)};
}

template <typename T>
inline void Butterfly(Quad<T>& q, const Turns<T>& w) noexcept
{
    const Sums<T> x(q);
    const T x1r = x.x1r;
    const T x1i = x.x1i;
    const T x3r = x.x3r;
    const T x3i = x.x3i;
    q.p0 = {x.x0r + x.x2r, x.x0i + x.x2i};
    const T x0r = x.x0r - x.x2r;
    const T x0i = x.x0i - x.x2i;
    q.p2 = {w.w2r * x0r - w.w2i * x0i, w.w2r * x0i + w.w2i * x0r};
    T yr = x1r - x3i;
    T yi = x1i + x3r;
    q.p1 = {w.w1r * yr - w.w1i * yi, w.w1r * yi + w.w1i * yr};
    yr = x1r + x3i;
    yi = x1i - x3r;
    q.p3 = {w.w3r * yr - w.w3i * yi, w.w3r * yi + w.w3i * yr};
}

// The butterfly of the first group, whose twiddles are all 1.
template <typename T>
inline void ButterflyPlain(Quad<T>& q) noexcept
{
    const Sums<T> x(q);
    q.p0 = {x.x0r + x.x2r, x.x0i + x.x2i};
    q.p2 = {x.x0r - x.x2r, x.x0i - x.x2i};
    q.p1 = {x.x1r - x.x3i, x.x1i + x.x3r};
    q.p3 = {x.x1r + x.x3i, x.x1i - x.x3r};
}

// The butterfly of the second group: w1 = e^(i pi/4), w2 = i, w3 =
// e^(3i pi/4), with c = cos(pi/4) from the table.
template <typename T>
inline void ButterflyEighth(Quad<T>& q, float cosine) noexcept
{
    const Sums<T> x(q);
    const T c = Broadcast<T>(cosine);
    q.p0 = {x.x0r + x.x2r, x.x0i + x.x2i};
    q.p2 = {x.x2i - x.x0i, x.x0r - x.x2r};
    T yr = x.x1r - x.x3i;
    T yi = x.x1i + x.x3r;
    q.p1 = {c * (yr - yi), c * (yr + yi)};
    yr = x.x3i + x.x1r;
    yi = x.x3r - x.x1i;
    q.p3 = {c * (yi - yr), c * (yi + yr)};
}

// The last radix-4 butterfly of the forward transform, outputs conjugated.
template <typename T>
inline void ButterflyConjugate(Quad<T>& q) noexcept
{
    const T x0r = q.p0.re + q.p1.re;
    const T x0i = -q.p0.im - q.p1.im;
    const T x1r = q.p0.re - q.p1.re;
    const T x1i = -q.p0.im + q.p1.im;
    const T x2r = q.p2.re + q.p3.re;
    const T x2i = q.p2.im + q.p3.im;
    const T x3r = q.p2.re - q.p3.re;
    const T x3i = q.p2.im - q.p3.im;
    q.p0 = {x0r + x2r, x0i - x2i};
    q.p2 = {x0r - x2r, x0i + x2i};
    q.p1 = {x1r - x3i, x1i - x3r};
    q.p3 = {x1r + x3i, x1i + x3r};
}

// Runs `butterfly` on the quads at j = begin, begin + 2 kPoints, ... below
// end (float indices).
template <typename T, typename Butterfly>
inline void EachQuad(float* a, int begin, int end, int l, const Butterfly& butterfly) noexcept
{
    for (int j = begin; j < end; j += 2 * kPoints<T>) {
        Quad<T> q(a, j, l);
        butterfly(q);
        q.StoreTo(a, j, l);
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

// One radix-4 pass over groups of 4l floats.
template <typename T>
void RadixFourPass(int n, int l, float* a, const float* w) noexcept
{
    const int m = l << 2;
    EachQuad<T>(a, 0, l, l, [](Quad<T>& q) { ButterflyPlain(q); });
    const float c = w[2];
    EachQuad<T>(a, m, l + m, l, [c](Quad<T>& q) { ButterflyEighth(q, c); });
    const int m2 = 2 * m;
    for (int k = m2, t = 1; k < n; k += m2, ++t) {
        GroupTurns even, odd;
        PairTurns(w, t, even, odd);
        const Turns<T> evenTurns = Broadcast<T>(even.w1, even.w2, even.w3);
        const Turns<T> oddTurns = Broadcast<T>(odd.w1, odd.w2, odd.w3);
        EachQuad<T>(a, k, l + k, l, [&evenTurns](Quad<T>& q) { Butterfly(q, evenTurns); });
        EachQuad<T>(a, k + m, l + (k + m), l, [&oddTurns](Quad<T>& q) { Butterfly(q, oddTurns); });
    }
}

// The last radix-2 pass, outputs conjugated or not, on the points at j
// and j + l.
template <typename T, bool Conjugate>
inline void RadixTwo(float* a, int j, int l) noexcept
{
    const Point<T> p0 = Load<T>(a, j);
    const Point<T> p1 = Load<T>(a, j + l);
    const T x0r = p0.re - p1.re;
    const T x0i = Conjugate ? -p0.im + p1.im : p0.im - p1.im;
    if constexpr (Conjugate)
        StoreInterleaved<T>(a, j, {p0.re + p1.re, -p0.im - p1.im});
    else
        StoreInterleaved<T>(a, j, {p0.re + p1.re, p0.im + p1.im});
    StoreInterleaved<T>(a, j + l, {x0r, x0i});
}

// The last pass, at span l: radix 4 when 4l = n, else radix 2.
template <typename T, bool Conjugate>
void LastPass(int n, int l, float* a) noexcept
{
    if ((l << 2) == n) {
        for (int j = 0; j < l; j += 2 * kPoints<T>) {
            Quad<T> q(a, j, l);
            if constexpr (Conjugate)
                ButterflyConjugate(q);
            else
                ButterflyPlain(q);
            q.StoreInterleavedTo(a, j, l);
        }
        return;
    }
    for (int j = 0; j < l; j += 2 * kPoints<T>)
        RadixTwo<T, Conjugate>(a, j, l);
}

// Transforms of 8 points or fewer (n > 4), after the permutation: one
// butterfly at a time.
template <bool Conjugate>
void SmallPasses(int n, float* a, const float* w) noexcept
{
    int l = 2;
    if (n > 8) {
        RadixFourPass<float>(n, l, a, w);
        l = 8;
    }
    LastPass<float, Conjugate>(n, l, a);
}

// Transforms of n >= 32 floats run four butterflies at a time, a chunk of
// 32 floats in the first pass.
constexpr int kLaneFloats = 32;

// A chunk of 32 floats (groups 4u to 4u + 3 of the first pass, four
// points each) with the groups in the lanes: the real parts of the four
// groups' first points, their imaginary parts, then the second, third and
// fourth points likewise. This is the lane order FftToLaneOrder leaves.
inline Quad<Lanes4> LoadLaneChunk(const float* g) noexcept
{
    Quad<Lanes4> q;
    q.p0 = {Lanes4{_mm_loadu_ps(g)}, Lanes4{_mm_loadu_ps(g + 4)}};
    q.p1 = {Lanes4{_mm_loadu_ps(g + 8)}, Lanes4{_mm_loadu_ps(g + 12)}};
    q.p2 = {Lanes4{_mm_loadu_ps(g + 16)}, Lanes4{_mm_loadu_ps(g + 20)}};
    q.p3 = {Lanes4{_mm_loadu_ps(g + 24)}, Lanes4{_mm_loadu_ps(g + 28)}};
    return q;
}

// The same from interleaved points: each half of the chunk transposed.
inline Quad<Lanes4> LoadInterleavedChunk(const float* g) noexcept
{
    __m128 p01[4];
    __m128 p23[4];
    for (int k = 0; k < 4; ++k) {
        p01[k] = _mm_loadu_ps(g + 8 * k);
        p23[k] = _mm_loadu_ps(g + 8 * k + 4);
    }
    _MM_TRANSPOSE4_PS(p01[0], p01[1], p01[2], p01[3]);
    _MM_TRANSPOSE4_PS(p23[0], p23[1], p23[2], p23[3]);
    Quad<Lanes4> q;
    q.p0 = {Lanes4{p01[0]}, Lanes4{p01[1]}};
    q.p1 = {Lanes4{p01[2]}, Lanes4{p01[3]}};
    q.p2 = {Lanes4{p23[0]}, Lanes4{p23[1]}};
    q.p3 = {Lanes4{p23[2]}, Lanes4{p23[3]}};
    return q;
}

void StoreLaneChunk(float* g, const Quad<Lanes4>& q) noexcept
{
    const Point<Lanes4> points[4] = {q.p0, q.p1, q.p2, q.p3};
    for (int k = 0; k < 4; ++k) {
        _mm_storeu_ps(g + 8 * k, points[k].re.v);
        _mm_storeu_ps(g + 8 * k + 4, points[k].im.v);
    }
}

// The chunk's four groups turned from lanes into blocks: block i holds
// group i's four points.
inline Quad<Lanes4> TransposeToBlocks(const Quad<Lanes4>& q) noexcept
{
    __m128 re0 = q.p0.re.v, re1 = q.p1.re.v, re2 = q.p2.re.v, re3 = q.p3.re.v;
    __m128 im0 = q.p0.im.v, im1 = q.p1.im.v, im2 = q.p2.im.v, im3 = q.p3.im.v;
    _MM_TRANSPOSE4_PS(re0, re1, re2, re3);
    _MM_TRANSPOSE4_PS(im0, im1, im2, im3);
    Quad<Lanes4> blocks;
    blocks.p0 = {Lanes4{re0}, Lanes4{im0}};
    blocks.p1 = {Lanes4{re1}, Lanes4{im1}};
    blocks.p2 = {Lanes4{re2}, Lanes4{im2}};
    blocks.p3 = {Lanes4{re3}, Lanes4{im3}};
    return blocks;
}

// Lanes from `first` where `mask` is set, else from `other`.
inline Lanes4 Select(__m128 mask, Lanes4 first, Lanes4 other) noexcept
{
    return {_mm_or_ps(_mm_and_ps(mask, first.v), _mm_andnot_ps(mask, other.v))};
}

inline Point<Lanes4> Select(__m128 mask, Point<Lanes4> first, Point<Lanes4> other) noexcept
{
    return {Select(mask, first.re, other.re), Select(mask, first.im, other.im)};
}

// PairTurns for groups 4u to 4u + 3 of the first pass, one group per lane,
// from the table in four lanes: w1 of group g is entry g; the even groups'
// w2 is entry g / 2, the odd groups' that turned by a quarter, (-im, re);
// and w3 = (w1.re - 2 w2.im w1.im, 2 w2.im w1.re - w1.im) with each
// group's own w2.im, the same products in the same order as PairTurns.
inline Turns<Lanes4> FirstPassTurns(const float* w, int u) noexcept
{
    const __m128 low = _mm_loadu_ps(w + 8 * u);
    const __m128 high = _mm_loadu_ps(w + 8 * u + 4);
    const Lanes4 w1r{_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0))};
    const Lanes4 w1i{_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1))};
    const __m128 half = _mm_loadu_ps(w + 4 * u);
    const __m128 negateOdd = _mm_castsi128_ps(_mm_setr_epi32(0, INT32_MIN, 0, INT32_MIN));
    const Lanes4 w2r{_mm_xor_ps(_mm_shuffle_ps(half, half, _MM_SHUFFLE(3, 2, 1, 0)), negateOdd)};
    const Lanes4 w2i{_mm_shuffle_ps(half, half, _MM_SHUFFLE(2, 3, 0, 1))};
    const Lanes4 twice = Broadcast<Lanes4>(2.0f) * w2i;
    return {w1r, w1i, w2r, w2i, w1r - twice * w1i, twice * w1r - w1i};
}

// The first pass (span 2 floats: one butterfly of 8 floats per group) on
// the chunk of groups 4u to 4u + 3, one group per lane, each lane
// turning by its group's twiddles; returned in blocks. Groups 0 and 1 take
// the butterflies of their exact twiddles 1 and e^(i pi/4), computed
// beside the general one and selected into their lanes.
[[gnu::always_inline]] inline Quad<Lanes4> FirstPassChunk(const Quad<Lanes4>& in, const float* w,
                                                          int u) noexcept
{
    Quad<Lanes4> out = in;
    Butterfly(out, FirstPassTurns(w, u));
    if (u == 0) {
        const __m128 group0 = _mm_castsi128_ps(_mm_setr_epi32(-1, 0, 0, 0));
        const __m128 group1 = _mm_castsi128_ps(_mm_setr_epi32(0, -1, 0, 0));
        Quad<Lanes4> plain = in;
        ButterflyPlain(plain);
        Quad<Lanes4> eighth = in;
        ButterflyEighth(eighth, w[2]);
        out.p0 = Select(group0, plain.p0, Select(group1, eighth.p0, out.p0));
        out.p1 = Select(group0, plain.p1, Select(group1, eighth.p1, out.p1));
        out.p2 = Select(group0, plain.p2, Select(group1, eighth.p2, out.p2));
        out.p3 = Select(group0, plain.p3, Select(group1, eighth.p3, out.p3));
    }
    return TransposeToBlocks(out);
}

// The pass of span 8 floats on its group u, which is the first pass's
// chunk u: its four blocks are the quad of the group's four butterflies.
[[gnu::always_inline]] inline void SpanEightGroup(Quad<Lanes4>& q, const float* w, int u) noexcept
{
    if (u == 0) {
        ButterflyPlain(q);
    } else if (u == 1) {
        ButterflyEighth(q, w[2]);
    } else {
        GroupTurns even, odd;
        PairTurns(w, u / 2, even, odd);
        const GroupTurns& turns = u % 2 == 0 ? even : odd;
        Butterfly(q, Broadcast<Lanes4>(turns.w1, turns.w2, turns.w3));
    }
}

// The first pass, and when it is not the last one the pass of span 8 as
// well, chunk by chunk in registers, each chunk u read by load(u) with its
// groups in the lanes; returns the span of the next pass.
template <typename LoadChunk>
int FirstPasses(int n, float* a, const float* w, const LoadChunk& load) noexcept
{
    const bool spanEight = n > kLaneFloats;
    for (int u = 0; kLaneFloats * u < n; ++u) {
        float* g = a + kLaneFloats * u;
        Quad<Lanes4> q = FirstPassChunk(load(u), w, u);
        if (spanEight)
            SpanEightGroup(q, w, u);
        q.StoreTo(g, 0, 8);
    }
    return spanEight ? 32 : 8;
}

// The passes from span l on, four butterflies at a time on blocks; the
// last pass leaves the points interleaved.
template <bool Conjugate>
void LanePasses(int n, int l, float* a, const float* w) noexcept
{
    while ((l << 2) < n) {
        RadixFourPass<Lanes4>(n, l, a, w);
        l <<= 2;
    }
    LastPass<Lanes4, Conjugate>(n, l, a);
}

template <bool Conjugate>
void Transform(int n, float* a, int* ip, const float* w) noexcept
{
    if (n >= kLaneFloats) {
        BitReverse<Conjugate>(n, ip + 2, a);
        const int l = FirstPasses(n, a, w,
                                  [a](int u) { return LoadInterleavedChunk(a + kLaneFloats * u); });
        LanePasses<Conjugate>(n, l, a, w);
    } else if (n > 4) {
        BitReverse<Conjugate>(n, ip + 2, a);
        SmallPasses<Conjugate>(n, a, w);
    } else if (n == 4) {
        // Two points: both signs give the same sums.
        LastPass<float, false>(n, 2, a);
    }
}

} // namespace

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
    if (nwh <= 2)
        return;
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
    for (int j = 0; j < n; j += kLaneFloats)
        StoreLaneChunk(a + j, LoadInterleavedChunk(a + j));
}

void FftInverseFromLaneOrder(int n, float* a, const float* w) noexcept
{
    const int l = FirstPasses(n, a, w, [a](int u) { return LoadLaneChunk(a + kLaneFloats * u); });
    LanePasses<false>(n, l, a, w);
}

void FftInverseOfProduct(int n, float* y, const float* x, const float* h, const float* w) noexcept
{
    const int l = FirstPasses(n, y, w, [x, h](int u) {
        const Quad<Lanes4> xs = LoadLaneChunk(x + kLaneFloats * u);
        const Quad<Lanes4> hs = LoadLaneChunk(h + kLaneFloats * u);
        const auto product = [](Point<Lanes4> a, Point<Lanes4> b) {
            return Point<Lanes4>{a.re * b.re + -(a.im * b.im), a.im * b.re + a.re * b.im};
        };
        Quad<Lanes4> q;
        q.p0 = product(xs.p0, hs.p0);
        q.p1 = product(xs.p1, hs.p1);
        q.p2 = product(xs.p2, hs.p2);
        q.p3 = product(xs.p3, hs.p3);
        return q;
    });
    LanePasses<false>(n, l, y, w);
}

int FftWorkAreaInts(int points) noexcept
{
    return static_cast<int>(std::sqrt(static_cast<double>(points))) + 3;
}

int* AllocFftWorkAreas(std::size_t count) noexcept
{
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(int))
        return nullptr;
    const std::size_t bytes = (count > 0 ? count : 1) * sizeof(int);
    return static_cast<int*>(::operator new[](bytes, kWorkAreaAlignment, std::nothrow));
}

void FreeFftWorkAreas(int* areas) noexcept
{
    if (areas != nullptr)
        ::operator delete[](areas, kWorkAreaAlignment);
}

} // namespace DSP_OBJECTS
