#include "FftKernels.h"

#include <xmmintrin.h>

#include <cmath>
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
// butterfly, or Lanes4 for four neighbouring butterflies (points j, j + 2,
// j + 4, j + 6 of each input), which a pass with a span of 8 floats or more
// runs side by side. Each lane computes exactly the operations of the
// scalar butterfly in the same order, so both give the same bits.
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

template <typename T>
inline Point<T> Load(const float* a, int j) noexcept
{
    if constexpr (std::is_same_v<T, float>) {
        return {a[j], a[j + 1]};
    } else {
        const __m128 low = _mm_loadu_ps(a + j);
        const __m128 high = _mm_loadu_ps(a + j + 4);
        return {Lanes4{_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0))},
                Lanes4{_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1))}};
    }
}

template <typename T>
inline void Store(float* a, int j, Point<T> p) noexcept
{
    if constexpr (std::is_same_v<T, float>) {
        a[j] = p.re;
        a[j + 1] = p.im;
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

// Runs `butterfly` on the quads at j = begin, begin + 2, ... below end
// (float indices), four at a time where the span allows.
template <typename Butterfly>
inline void EachQuad(float* a, int begin, int end, int l, const Butterfly& butterfly) noexcept
{
    if (l >= 8) {
        for (int j = begin; j < end; j += 2 * kPoints<Lanes4>) {
            Quad<Lanes4> q(a, j, l);
            butterfly(q);
            q.StoreTo(a, j, l);
        }
        return;
    }
    for (int j = begin; j < end; j += 2) {
        Quad<float> q(a, j, l);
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

// Groups 4u to 4u + 3 of the first pass (span 2: one butterfly of 8 floats
// per group), one group per lane: the four groups' points are transposed
// into lanes, and each lane turns by its group's twiddles.
void FirstPassFourGroups(float* a, const float* w, int u) noexcept
{
    GroupTurns turns[4];
    PairTurns(w, 2 * u, turns[0], turns[1]);
    PairTurns(w, 2 * u + 1, turns[2], turns[3]);
    const auto lanes = [&turns](Complex GroupTurns::*member, float Complex::*part) {
        return Lanes4{_mm_setr_ps(turns[0].*member.*part, turns[1].*member.*part,
                                  turns[2].*member.*part, turns[3].*member.*part)};
    };
    const Turns<Lanes4> w4{
        lanes(&GroupTurns::w1, &Complex::re), lanes(&GroupTurns::w1, &Complex::im),
        lanes(&GroupTurns::w2, &Complex::re), lanes(&GroupTurns::w2, &Complex::im),
        lanes(&GroupTurns::w3, &Complex::re), lanes(&GroupTurns::w3, &Complex::im)};
    float* g = a + 32 * u;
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
    Butterfly(q, w4);
    p01[0] = q.p0.re.v;
    p01[1] = q.p0.im.v;
    p01[2] = q.p1.re.v;
    p01[3] = q.p1.im.v;
    p23[0] = q.p2.re.v;
    p23[1] = q.p2.im.v;
    p23[2] = q.p3.re.v;
    p23[3] = q.p3.im.v;
    _MM_TRANSPOSE4_PS(p01[0], p01[1], p01[2], p01[3]);
    _MM_TRANSPOSE4_PS(p23[0], p23[1], p23[2], p23[3]);
    for (int k = 0; k < 4; ++k) {
        _mm_storeu_ps(g + 8 * k, p01[k]);
        _mm_storeu_ps(g + 8 * k + 4, p23[k]);
    }
}

// One radix-4 pass over groups of 4l floats.
void RadixFourPass(int n, int l, float* a, const float* w) noexcept
{
    const int m = l << 2;
    EachQuad(a, 0, l, l, [](auto& q) { ButterflyPlain(q); });
    const float c = w[2];
    EachQuad(a, m, l + m, l, [c](auto& q) { ButterflyEighth(q, c); });
    const int m2 = 2 * m;
    int t = 1;
    int k = m2;
    if (l == 2) {
        // Groups 2 and 3 alone, then four groups at a time.
        if (k >= n)
            return;
        GroupTurns even, odd;
        PairTurns(w, 1, even, odd);
        EachQuad(a, k, l + k, l, [&even](auto& q) {
            using T = std::remove_reference_t<decltype(q.p0.re)>;
            Butterfly(q, Broadcast<T>(even.w1, even.w2, even.w3));
        });
        EachQuad(a, k + m, l + k + m, l, [&odd](auto& q) {
            using T = std::remove_reference_t<decltype(q.p0.re)>;
            Butterfly(q, Broadcast<T>(odd.w1, odd.w2, odd.w3));
        });
        for (int u = 1; 32 * u < n; ++u)
            FirstPassFourGroups(a, w, u);
        return;
    }
    for (; k < n; k += m2, ++t) {
        GroupTurns even, odd;
        PairTurns(w, t, even, odd);
        EachQuad(a, k, l + k, l, [&even](auto& q) {
            using T = std::remove_reference_t<decltype(q.p0.re)>;
            Butterfly(q, Broadcast<T>(even.w1, even.w2, even.w3));
        });
        EachQuad(a, k + m, l + (k + m), l, [&odd](auto& q) {
            using T = std::remove_reference_t<decltype(q.p0.re)>;
            Butterfly(q, Broadcast<T>(odd.w1, odd.w2, odd.w3));
        });
    }
}

// The passes before the last; returns the span of the last pass.
int LeadingPasses(int n, float* a, const float* w) noexcept
{
    int l = 2;
    if (n > 8) {
        RadixFourPass(n, l, a, w);
        l = 8;
        while ((l << 2) < n) {
            RadixFourPass(n, l, a, w);
            l <<= 2;
        }
    }
    return l;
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
        Store<T>(a, j, {p0.re + p1.re, -p0.im - p1.im});
    else
        Store<T>(a, j, {p0.re + p1.re, p0.im + p1.im});
    Store<T>(a, j + l, {x0r, x0i});
}

template <bool Conjugate>
void LastPass(int n, int l, float* a) noexcept
{
    if ((l << 2) == n) {
        if constexpr (Conjugate)
            EachQuad(a, 0, l, l, [](auto& q) { ButterflyConjugate(q); });
        else
            EachQuad(a, 0, l, l, [](auto& q) { ButterflyPlain(q); });
        return;
    }
    int j = 0;
    if (l >= 8)
        for (; j < l; j += 8)
            RadixTwo<Lanes4, Conjugate>(a, j, l);
    for (; j < l; j += 2)
        RadixTwo<float, Conjugate>(a, j, l);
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
    if (n > 4) {
        BitReverse<true>(n, ip + 2, a);
        LastPass<true>(n, LeadingPasses(n, a, w), a);
    } else if (n == 4) {
        // Two points: both signs give the same sums.
        LastPass<false>(n, 2, a);
    }
}

void FftInverse(int n, float* a, int* ip, const float* w) noexcept
{
    if (n > 4) {
        BitReverse<false>(n, ip + 2, a);
        LastPass<false>(n, LeadingPasses(n, a, w), a);
    } else if (n == 4) {
        LastPass<false>(n, 2, a);
    }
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
