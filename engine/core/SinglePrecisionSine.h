#pragma once
// The sine and cosine of a single-precision argument, correctly rounded:
// the float nearest to the true value. Every per-sample path that takes a
// single-precision sine uses these, in the scalar form for one object or
// the four-lane form for a group of four; both run the same double-
// precision operations in the same order, so they give the same bits.
//
// |x| below 2^-12: sin x rounds to x and cos x to 1 (the next term is under
// half a unit in the last place). Up to kFastLimit: the argument is reduced
// by pi/2 in three exact parts, the Taylor series are summed in double
// precision (error a few units of 2^-53), and the result is rounded to
// float unless it lies within kAmbiguity double units of a midpoint
// between two floats, where the rounding could go either way; then, and
// above kFastLimit, for infinities and NaN, the argument goes to the
// extended-precision slow path. The exhaustive test checks every float up
// to kFastLimit against a reference.

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace float_sine {

// Largest magnitude of the fast path: k = round(x 2/pi) stays below 2^17,
// so k times each 36-bit part of pi/2 is exact.
inline constexpr float kFastLimit = 65536.0f;

// The slow path: the extended-precision sine or cosine rounded to float.
float SineSlow(float x) noexcept;
float CosineSlow(float x) noexcept;

namespace detail {

inline constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
inline constexpr double kHalfPi1 = 0x1.921fb54440000p+0;
inline constexpr double kHalfPi2 = 0x1.68c234c4c0000p-39;
inline constexpr double kHalfPi3 = 0x1.98a2e03700000p-77;
// Adding 1.5 * 2^52 rounds to an integer held in the low bits.
inline constexpr double kShifter = 0x1.8p52;
inline constexpr std::uint32_t kTinyBits = 0x39800000u; // 2^-12
inline constexpr std::uint32_t kFastLimitBits = 0x47800000u;
// Units of 2^-53 (relative) within which a result is taken as near a
// midpoint: many times the error of the series and the reduction.
inline constexpr std::int32_t kAmbiguity = 64;
inline constexpr std::int32_t kMidpoint = 1 << 28;

// The same operation sequence on one double or on two lanes of doubles.
inline double Add(double a, double b) noexcept
{
    return a + b;
}
inline double Sub(double a, double b) noexcept
{
    return a - b;
}
inline double Mul(double a, double b) noexcept
{
    return a * b;
}
inline __m128d Add(__m128d a, __m128d b) noexcept
{
    return _mm_add_pd(a, b);
}
inline __m128d Sub(__m128d a, __m128d b) noexcept
{
    return _mm_sub_pd(a, b);
}
inline __m128d Mul(__m128d a, __m128d b) noexcept
{
    return _mm_mul_pd(a, b);
}
template <typename D>
D Splat(double v) noexcept;
template <>
inline double Splat<double>(double v) noexcept
{
    return v;
}
template <>
inline __m128d Splat<__m128d>(double v) noexcept
{
    return _mm_set1_pd(v);
}

// The argument's multiple of pi/2 as a shifted integer (its low bits are
// the quadrant) and the remainder r, |r| at most a little over pi/4.
template <typename D>
[[gnu::always_inline]] inline D Reduce(D x, D& shifted) noexcept
{
    shifted = Add(Mul(x, Splat<D>(kTwoOverPi)), Splat<D>(kShifter));
    const D k = Sub(shifted, Splat<D>(kShifter));
    return Sub(Sub(Sub(x, Mul(k, Splat<D>(kHalfPi1))), Mul(k, Splat<D>(kHalfPi2))),
               Mul(k, Splat<D>(kHalfPi3)));
}

// sin r = r + r z S(z) with z = r^2 and S up to the term of r^15, and
// cos r = 1 + z C(z) up to r^16. Both sums are split in pairs of terms in
// powers of z^2 and z^4 (Estrin's scheme), so that the chain of dependent
// operations is three multiplications and additions deep instead of eight.
template <typename D>
[[gnu::always_inline]] inline D SinSeries(D r, D z, D z2, D z4) noexcept
{
    const D a = Add(Mul(Splat<D>(1.0 / 120.0), z), Splat<D>(-1.0 / 6.0));
    const D b = Add(Mul(Splat<D>(1.0 / 362880.0), z), Splat<D>(-1.0 / 5040.0));
    const D c = Add(Mul(Splat<D>(1.0 / 6227020800.0), z), Splat<D>(-1.0 / 39916800.0));
    const D d = Splat<D>(-1.0 / 1307674368000.0);
    const D p = Add(Add(a, Mul(z2, b)), Mul(z4, Add(c, Mul(z2, d))));
    return Add(r, Mul(Mul(r, z), p));
}

template <typename D>
[[gnu::always_inline]] inline D CosSeries(D z, D z2, D z4) noexcept
{
    const D a = Add(Mul(Splat<D>(1.0 / 24.0), z), Splat<D>(-0.5));
    const D b = Add(Mul(Splat<D>(1.0 / 40320.0), z), Splat<D>(-1.0 / 720.0));
    const D c = Add(Mul(Splat<D>(1.0 / 479001600.0), z), Splat<D>(-1.0 / 3628800.0));
    const D d = Add(Mul(Splat<D>(1.0 / 20922789888000.0), z), Splat<D>(-1.0 / 87178291200.0));
    const D p = Add(Add(a, Mul(z2, b)), Mul(z4, Add(c, Mul(z2, d))));
    return Add(Splat<D>(1.0), Mul(z, p));
}

inline std::uint32_t MagnitudeBits(float x) noexcept
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits & 0x7fffffffu;
}

// Whether the bits below float precision put y within kAmbiguity units of
// a midpoint between two floats.
inline bool NearMidpoint(double y) noexcept
{
    std::uint64_t bits;
    std::memcpy(&bits, &y, sizeof bits);
    const std::int32_t low = static_cast<std::int32_t>(bits & 0x1fffffffu);
    const std::int32_t offset = low - (kMidpoint - kAmbiguity);
    return offset >= 0 && offset <= 2 * kAmbiguity;
}

// Quadrant q of the shifted multiple: sin x is (sin r, cos r, -sin r,
// -cos r) and cos x is (cos r, -sin r, -cos r, sin r) for q = 0 to 3.
inline double Pick(std::uint32_t q, double s, double c) noexcept
{
    const double v = (q & 1u) != 0 ? c : s;
    return (q & 2u) != 0 ? -v : v;
}

inline std::uint32_t Quadrant(double shifted) noexcept
{
    std::uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    return static_cast<std::uint32_t>(bits);
}

// Rounds a fast-path result, or takes the slow path near a midpoint.
inline float Round(double y, float x, float (*slow)(float) noexcept) noexcept
{
    return NearMidpoint(y) ? slow(x) : static_cast<float>(y);
}

} // namespace detail

// sin x, correctly rounded.
[[gnu::always_inline]] inline float Sine(float x) noexcept
{
    using namespace detail;
    const std::uint32_t m = MagnitudeBits(x);
    if (m < kTinyBits)
        return x;
    if (m > kFastLimitBits)
        return SineSlow(x);
    double shifted;
    const double r = Reduce(static_cast<double>(x), shifted);
    const double z = r * r;
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double y = Pick(Quadrant(shifted), SinSeries(r, z, z2, z4), CosSeries(z, z2, z4));
    return Round(y, x, SineSlow);
}

// sin x and cos x of one argument, each correctly rounded.
[[gnu::always_inline]] inline void SinCos(float x, float& sine, float& cosine) noexcept
{
    using namespace detail;
    const std::uint32_t m = MagnitudeBits(x);
    if (m < kTinyBits) {
        sine = x;
        cosine = 1.0f;
        return;
    }
    if (m > kFastLimitBits) {
        sine = SineSlow(x);
        cosine = CosineSlow(x);
        return;
    }
    double shifted;
    const double r = Reduce(static_cast<double>(x), shifted);
    const double z = r * r;
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double s = SinSeries(r, z, z2, z4);
    const double c = CosSeries(z, z2, z4);
    const std::uint32_t q = Quadrant(shifted);
    sine = Round(Pick(q, s, c), x, SineSlow);
    cosine = Round(Pick(q + 1u, s, c), x, CosineSlow);
}

namespace detail {

// z = r^2, z^2 and z^4 of two lanes, and the series on them.
struct Powers {
    explicit Powers(__m128d r) noexcept
        : z(_mm_mul_pd(r, r)), z2(_mm_mul_pd(z, z)), z4(_mm_mul_pd(z2, z2))
    {
    }
    __m128d Sin(__m128d r) const noexcept { return SinSeries(r, z, z2, z4); }
    __m128d Cos() const noexcept { return CosSeries(z, z2, z4); }
    __m128d z, z2, z4;
};

// Lanes whose quadrant has bit `bit` set, as a mask of two doubles.
inline __m128d QuadrantMask(__m128d shifted, int bit) noexcept
{
    const __m128i q = _mm_and_si128(_mm_castpd_si128(shifted), _mm_set1_epi64x(bit));
    return _mm_castsi128_pd(
        _mm_cmpeq_epi32(_mm_shuffle_epi32(q, _MM_SHUFFLE(2, 2, 0, 0)), _mm_set1_epi32(bit)));
}

inline __m128d Pick(__m128d oddQuadrant, __m128d negative, __m128d s, __m128d c) noexcept
{
    const __m128d v = _mm_or_pd(_mm_and_pd(oddQuadrant, c), _mm_andnot_pd(oddQuadrant, s));
    return _mm_xor_pd(v, _mm_and_pd(negative, _mm_set1_pd(-0.0)));
}

// Bits 0 and 1: the two lanes whose result lies near a midpoint.
inline int NearMidpoints(__m128d y) noexcept
{
    const __m128i low = _mm_and_si128(_mm_castpd_si128(y), _mm_set1_epi64x(0x1fffffff));
    const __m128i offset = _mm_sub_epi32(low, _mm_set1_epi32(kMidpoint - kAmbiguity));
    const __m128i near = _mm_and_si128(_mm_cmpgt_epi32(offset, _mm_set1_epi32(-1)),
                                       _mm_cmplt_epi32(offset, _mm_set1_epi32(2 * kAmbiguity + 1)));
    const int bits = _mm_movemask_ps(_mm_castsi128_ps(near));
    return (bits & 1) | ((bits >> 1) & 2);
}

// The two halves of four floats as doubles, and back.
inline void Widen(__m128 x, __m128d& low, __m128d& high) noexcept
{
    low = _mm_cvtps_pd(x);
    high = _mm_cvtps_pd(_mm_movehl_ps(x, x));
}

inline __m128 Narrow(__m128d low, __m128d high) noexcept
{
    return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
}

// Lanes of the tiny and of the slow path, as float masks.
inline void Classify(__m128 x, __m128& tiny, __m128& slow) noexcept
{
    const __m128i m = _mm_and_si128(_mm_castps_si128(x), _mm_set1_epi32(0x7fffffff));
    tiny = _mm_castsi128_ps(_mm_cmplt_epi32(m, _mm_set1_epi32(static_cast<int>(kTinyBits))));
    slow = _mm_castsi128_ps(_mm_cmpgt_epi32(m, _mm_set1_epi32(static_cast<int>(kFastLimitBits))));
}

inline __m128 Select(__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// Lanes set in `lanes` (bits 0 to 3) take slow(x) instead.
inline __m128 PatchLanes(__m128 v, __m128 x, int lanes, float (*slow)(float) noexcept) noexcept
{
    alignas(16) float values[4];
    alignas(16) float arguments[4];
    _mm_store_ps(values, v);
    _mm_store_ps(arguments, x);
    for (int i = 0; i < 4; ++i)
        if ((lanes >> i) & 1)
            values[i] = slow(arguments[i]);
    return _mm_load_ps(values);
}

} // namespace detail

// sin of four floats, each lane as Sine gives it.
[[gnu::always_inline]] inline __m128 Sine4(__m128 x) noexcept
{
    using namespace detail;
    __m128d xl, xh;
    Widen(x, xl, xh);
    __m128d sl, sh;
    const __m128d rl = Reduce(xl, sl);
    const __m128d rh = Reduce(xh, sh);
    const Powers pl(rl);
    const Powers ph(rh);
    const __m128d yl = Pick(QuadrantMask(sl, 1), QuadrantMask(sl, 2), pl.Sin(rl), pl.Cos());
    const __m128d yh = Pick(QuadrantMask(sh, 1), QuadrantMask(sh, 2), ph.Sin(rh), ph.Cos());
    __m128 tiny, slow;
    Classify(x, tiny, slow);
    const int near = NearMidpoints(yl) | (NearMidpoints(yh) << 2);
    const __m128 y = Select(tiny, x, Narrow(yl, yh));
    const int lanes = (near & ~_mm_movemask_ps(tiny)) | _mm_movemask_ps(slow);
    return lanes == 0 ? y : PatchLanes(y, x, lanes, SineSlow);
}

// sin and cos of four floats, each lane as SinCos gives it.
[[gnu::always_inline]] inline void SinCos4(__m128 x, __m128& sine, __m128& cosine) noexcept
{
    using namespace detail;
    __m128d xl, xh;
    Widen(x, xl, xh);
    __m128d shl, shh;
    const __m128d rl = Reduce(xl, shl);
    const __m128d rh = Reduce(xh, shh);
    const Powers pl(rl);
    const Powers ph(rh);
    const __m128d sl = pl.Sin(rl);
    const __m128d sh = ph.Sin(rh);
    const __m128d cl = pl.Cos();
    const __m128d ch = ph.Cos();
    const __m128d oddl = QuadrantMask(shl, 1);
    const __m128d oddh = QuadrantMask(shh, 1);
    const __m128d q2l = QuadrantMask(shl, 2);
    const __m128d q2h = QuadrantMask(shh, 2);
    // cos x takes quadrant q + 1: odd where q is even; negative where
    // q + 1 has bit 1, that is where bits 0 and 1 of q differ.
    const __m128d sinL = Pick(oddl, q2l, sl, cl);
    const __m128d sinH = Pick(oddh, q2h, sh, ch);
    const __m128d evenl = _mm_xor_pd(oddl, _mm_castsi128_pd(_mm_set1_epi32(-1)));
    const __m128d evenh = _mm_xor_pd(oddh, _mm_castsi128_pd(_mm_set1_epi32(-1)));
    const __m128d cosL = Pick(evenl, _mm_xor_pd(oddl, q2l), sl, cl);
    const __m128d cosH = Pick(evenh, _mm_xor_pd(oddh, q2h), sh, ch);
    __m128 tiny, slow;
    Classify(x, tiny, slow);
    const int tinyLanes = _mm_movemask_ps(tiny);
    const int slowLanes = _mm_movemask_ps(slow);
    sine = Select(tiny, x, Narrow(sinL, sinH));
    cosine = Select(tiny, _mm_set1_ps(1.0f), Narrow(cosL, cosH));
    const int sineLanes = ((NearMidpoints(sinL) | (NearMidpoints(sinH) << 2)) & ~tinyLanes)
                          | slowLanes;
    const int cosineLanes = ((NearMidpoints(cosL) | (NearMidpoints(cosH) << 2)) & ~tinyLanes)
                            | slowLanes;
    if (sineLanes != 0)
        sine = PatchLanes(sine, x, sineLanes, SineSlow);
    if (cosineLanes != 0)
        cosine = PatchLanes(cosine, x, cosineLanes, CosineSlow);
}

} // namespace float_sine
