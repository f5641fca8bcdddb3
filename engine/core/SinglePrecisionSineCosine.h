#pragma once
// The sine and the cosine of one single-precision argument from one
// reduction, each correctly rounded: the floats nearest to the true values.
// The filters take them, in the scalar form for one object or a four-lane
// form for a group of four; the forms reduce differently, but as each
// result is correctly rounded they give the same bits.
//
// The four-lane forms, for |x| from 2^-12 up to kFastLimit: x is reduced by
// the nearest multiple k of pi/2 in three exact parts to r, |r| <= pi/4; two
// polynomials of z = r^2 give sin r within 2^-47 and cos r within 2^-43 of
// their values, and k's two low bits choose and negate them: as k mod 4 is
// 0, 1, 2, 3, sin x is sin r, cos r, -sin r, -cos r and cos x the next one
// round; where every lane lies within pi/4, r is x itself and the
// reduction is skipped (WithinQuarter). Below 2^-12, sin x rounds to x and
// cos x to 1. Each result is rounded to float unless it lies within
// kAmbiguity units of 2^-52 of a midpoint between two floats (the sine's
// rule); then (about one argument in 16,000), above kFastLimit, for
// infinities and NaN, both come from the extended-precision slow path. The
// exhaustive test checks every float up to kFastLimit in every form, with
// and without the reduction.
//
// The scalar form, which most filters run one by one, takes shorter ways:
// up to pi/4 the four-lane forms' polynomials of x itself (QuarterPair, no
// reduction needed); up to pi a table of sines and cosines at multiples of
// pi/128 and series of a remainder of at most pi/256 (the grid path,
// GridPair); both with the same ambiguity rule. Above pi it runs the
// reduction by pi/2 out of line, its two polynomials side by side in the
// two lanes of one SSE2 register.
// The four-lane form runs them in two pairs of such registers;
// SineCosine4Wide (SinglePrecisionSineCosineWide.h) in one AVX2 register
// each, where the processor has it (simd::kHasAvx2).

#include "SinglePrecisionSine.h"
#include "engine/simd/Lanes128.h"
#include "engine/simd/RepeatedRows.h"

#include <emmintrin.h>

#include <array>
#include <cstdint>
#include <type_traits>

namespace float_sine {

// A sine and cosine, returned in one register from the out-of-line paths.
struct SineCosinePair {
    float sine;
    float cosine;
};

// The slow path: the extended-precision sine and cosine rounded to float.
SineCosinePair SineCosineSlow(float x) noexcept;

// sin and cos of four floats, each lane as SineCosine gives it, with AVX2:
// the form the filters' AVX2 group steps inline, out of line for the tests.
void SineCosine4Wide(__m128 x, __m128& sine, __m128& cosine) noexcept;

namespace sine_cosine_detail {

inline constexpr double kTwoOverPi = 2.0 * detail::kInversePi;
// pi/2 in three parts of 36 bits: k times each is exact for k below 2^16.
inline constexpr double kHalfPi1 = 0.5 * detail::kPi1;
inline constexpr double kHalfPi2 = 0.5 * detail::kPi2;
inline constexpr double kHalfPi3 = 0.5 * detail::kPi3;
// sin r = r + r z (s1 + s2 z + ... + s5 z^4), relative error below 2^-47;
// cos r = 1 + z (c1 + c2 z + ... + c5 z^4), error below 2^-43: minimax
// fits for |r| up to pi/4 and a thousandth more.
inline constexpr double kS1 = -0x1.5555555552386p-3;
inline constexpr double kS2 = 0x1.1111110c9a2f8p-7;
inline constexpr double kS3 = -0x1.a019f94eed65ap-13;
inline constexpr double kS4 = 0x1.71d776a8880fdp-19;
inline constexpr double kS5 = -0x1.a9648c8ecd65fp-26;
inline constexpr double kC1 = -0x1.ffffffffebcb5p-2;
inline constexpr double kC2 = 0x1.55555546d8339p-5;
inline constexpr double kC3 = -0x1.6c16b3ecb2855p-10;
inline constexpr double kC4 = 0x1.a00f06e362688p-16;
inline constexpr double kC5 = -0x1.23d60b1658c58p-22;
// The sign bit of a double.
inline constexpr std::int64_t kSignBit = INT64_MIN;

// The constants of the vector forms, each repeated in four lanes and read
// from memory (simd::RepeatedRows).
enum Repeated : int {
    kTwoOverPiLanes,
    kShifterLanes,
    kHalfPi1Lanes,
    kHalfPi2Lanes,
    kHalfPi3Lanes,
    kS1Lanes,
    kS2Lanes,
    kS3Lanes,
    kS4Lanes,
    kS5Lanes,
    kC1Lanes,
    kC2Lanes,
    kC3Lanes,
    kC4Lanes,
    kC5Lanes,
    kOneLanes,
    kRepeatedCount
};
inline constexpr double kRepeatedValues[kRepeatedCount] = {kTwoOverPi, detail::kShifter,
                                                           kHalfPi1,   kHalfPi2,
                                                           kHalfPi3,   kS1,
                                                           kS2,        kS3,
                                                           kS4,        kS5,
                                                           kC1,        kC2,
                                                           kC3,        kC4,
                                                           kC5,        1.0};
using DoubleRows = simd::RepeatedRows<double, 4, kRepeatedCount>;
[[gnu::visibility("hidden")]] alignas(32) extern const DoubleRows kRepeatedLanes;

enum RepeatedInteger : int { kSignBitLanes, kOneBitLanes, kRepeatedIntegerCount };
inline constexpr std::int64_t kRepeatedIntegerValues[kRepeatedIntegerCount] = {kSignBit, 1};
using IntegerRows = simd::RepeatedRows<std::int64_t, 4, kRepeatedIntegerCount>;
[[gnu::visibility("hidden")]] alignas(32) extern const IntegerRows kRepeatedIntegerLanes;

// Bounds on the bits of a float's magnitude, in four 32-bit lanes: the
// magnitude's mask, and the largest magnitudes of the tiny arguments, of
// those within pi/4 (kQuarterPiBits, below) and of the fast path.
enum MagnitudeBound : int {
    kMagnitudeMaskLanes,
    kTinyTopLanes,
    kQuarterPiLanes,
    kFastLimitLanes,
    kMagnitudeBoundCount
};
using MagnitudeBoundRows = simd::RepeatedRows<std::int32_t, 4, kMagnitudeBoundCount>;
[[gnu::visibility("hidden")]] alignas(16) extern const MagnitudeBoundRows kMagnitudeBoundLanes;

[[gnu::always_inline]] inline __m128i Load(MagnitudeBound bound) noexcept
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kMagnitudeBoundLanes[bound].data()));
}

// The constant as a double, or in every lane of a lane type of doubles.
template <typename D>
[[gnu::always_inline]] inline D Load(Repeated constant) noexcept
{
    if constexpr (std::is_same_v<D, double>)
        return kRepeatedValues[constant];
    else
        return D::Load(kRepeatedLanes[constant].data());
}

[[gnu::always_inline]] inline __m128i Load(RepeatedInteger constant) noexcept
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kRepeatedIntegerLanes[constant].data()));
}

// r = x - k pi/2 with k = round(x 2/pi), below 2^16, in three parts (the
// first subtraction is exact); the shifted k's low bits are k mod 4.
template <typename D>
[[gnu::always_inline]] inline D ReduceByHalfPi(D x, D& shifted) noexcept
{
    shifted = x * Load<D>(kTwoOverPiLanes) + Load<D>(kShifterLanes);
    const D k = shifted - Load<D>(kShifterLanes);
    return ((x - k * Load<D>(kHalfPi1Lanes)) - k * Load<D>(kHalfPi2Lanes))
           - k * Load<D>(kHalfPi3Lanes);
}

// c1 + c2 z + z^2 (c3 + c4 z + z^2 c5): in pairs of terms (Estrin's
// scheme) to keep the chain of dependent operations short.
template <typename D>
[[gnu::always_inline]] inline D Series(D z, D z2, D c1, D c2, D c3, D c4, D c5) noexcept
{
    const D a = c1 + c2 * z;
    const D b = c3 + c4 * z;
    return a + z2 * (b + z2 * c5);
}

// sin r and cos r of the remainders, lane by lane.
template <typename D>
[[gnu::always_inline]] inline void OfRemainder(D r, D& sine, D& cosine) noexcept
{
    const D z = r * r;
    const D z2 = z * z;
    sine = r
           + (r * z)
                 * Series(z, z2, Load<D>(kS1Lanes), Load<D>(kS2Lanes), Load<D>(kS3Lanes),
                          Load<D>(kS4Lanes), Load<D>(kS5Lanes));
    cosine = Load<D>(kOneLanes)
             + z
                   * Series(z, z2, Load<D>(kC1Lanes), Load<D>(kC2Lanes), Load<D>(kC3Lanes),
                            Load<D>(kC4Lanes), Load<D>(kC5Lanes));
}

// Two lanes of (sin r, cos r) turned into sin x and cos x by k mod 4, the
// low bits of `shifted`: exchanged where k is odd, negated by the signs of
// the quadrant.
[[gnu::always_inline]] inline void Quadrant(simd::F64x2 shifted, simd::F64x2& sine,
                                            simd::F64x2& cosine) noexcept
{
    const __m128i k = _mm_castpd_si128(shifted);
    const __m128i odd = _mm_sub_epi64(_mm_setzero_si128(), _mm_and_si128(k, Load(kOneBitLanes)));
    const __m128d exchange = _mm_and_pd(_mm_xor_pd(sine, cosine), _mm_castsi128_pd(odd));
    // Bit 1 of k negates the sine, bit 1 of k + 1 the cosine.
    const __m128i sineSign = _mm_and_si128(_mm_slli_epi64(k, 62), Load(kSignBitLanes));
    const __m128i cosineSign = _mm_xor_si128(sineSign, _mm_slli_epi64(k, 63));
    sine = _mm_xor_pd(_mm_xor_pd(sine, exchange), _mm_castsi128_pd(sineSign));
    cosine = _mm_xor_pd(_mm_xor_pd(cosine, exchange), _mm_castsi128_pd(cosineSign));
}

// Lanes set in `lanes` (bits 0 to 3) take the slow path's values instead:
// the rare path, out of line, its values returned in registers.
struct FourPairs {
    __m128 sine;
    __m128 cosine;
};
FourPairs PatchLanes(__m128 x, int lanes, __m128 sine, __m128 cosine) noexcept;

// The grid path, for |x| up to kGridLimitBits, the last float below pi,
// which covers every angle of a filter below the Nyquist frequency: x is
// reduced by a multiple k of pi/128 (-128 <= k <= 128) to r in two parts.
// k is x 128/pi rounded to an integer after a product in single precision
// (within 2^-16 of the exact one), so |r| <= (1/2 + 2^-16) pi/128 <
// 1.0001 pi/256. k's row of the table holds sin a and cos a of
// a = k pi/128, and sin x = sin a cos r + cos a sin r, cos x =
// cos a cos r - sin a sin r. Short Taylor series suffice for r that small:
//   sin r = r + r z (s1 + s2 z), truncation below r^7/7! < 2^-50.3 |r|,
//   cos r = 1 + z (c1 + c2 z),   truncation below r^6/6! < 2^-47.5.
// Error bound of each double result y against the true value t:
//   - the first reduction step x - k P1 is exact (P1 has 40 bits, |k| 8,
//     and x, a float within 1.0001 pi/256 of k P1, lies on a grid of that
//     product's last bit); - k P2 adds at most 2^-53 |r| + 2^-93, and the
//     part of pi/128 below P1 + P2 (under 2^-96 of it) 2^-95 more;
//   - the series, with the rounding of their few operations, lie within
//     2^-50.1 |r| of sin r and 2^-47.4 of cos r (their last additions
//     round by at most 2^-53 |r| and 2^-54; the other roundings and the
//     coefficients' own are under 2^-53 of terms below 2^-15 of the sum);
//   - the table's entries are the doubles nearest to sin a and cos a (2^-54
//     each), and the two products and their sum round three times more
//     (2^-54 each at most).
//   Altogether |y - t| < 2^-47.4 + 5 2^-54 < 2^-47.2. Where a is a
//   multiple of pi/2 one table entry is exactly 0 and the other +-1, so y
//   is a series alone, negated or not: a sine series is then within
//   2^-49.5 |t| (r's own error included), a cosine series lies near 1.
//   Elsewhere x lies at least 0.9999 pi/256 from every zero of the sine
//   and cosine, so |t| > 2^-7 and y's unit in the last place is at least
//   2^-59: the error stays below 2^11.8 of its units. The ambiguity window,
//   kAmbiguity = 2^13 units on either side of a midpoint, is more than
//   twice that, so a result outside it rounds as the true value does.
//   (Below 2^-26, r z p is under half a unit of r and y is x itself, exact
//   where the float grid is subnormal and the midpoint test would not
//   apply.) The exhaustive test checks every float of the grid path.
inline constexpr std::uint32_t kGridLimitBits = 0x40490fdau; // 3.1415925
inline constexpr int kGridSteps = 128;
inline constexpr float kGridStepsOverPi = static_cast<float>(0x1.45f306dc9c883p+5);
// pi/128 in two parts: the first of 40 bits, so k times it is exact.
inline constexpr double kGridStep1 = 0x1.921fb54442000p-6;
inline constexpr double kGridStep2 = 0x1.a308d313198a3p-47;
inline constexpr double kGridS1 = -1.0 / 6.0;
inline constexpr double kGridS2 = 1.0 / 120.0;
inline constexpr double kGridC1 = -0.5;
inline constexpr double kGridC2 = 1.0 / 24.0;

// sin(k pi/128) for k = 0 to 64, each the double nearest to the true value
// (0 and 1 exactly); the other rows follow by symmetry, exactly.
inline constexpr double kQuarterSines[kGridSteps / 2 + 1] = {
    0.0,
    0x1.92155f7a3667ep-6,
    0x1.91f65f10dd814p-5,
    0x1.2d52092ce19f6p-4,
    0x1.917a6bc29b42cp-4,
    0x1.f564e56a9730ep-4,
    0x1.2c8106e8e613ap-3,
    0x1.5e214448b3fc6p-3,
    0x1.8f8b83c69a60bp-3,
    0x1.c0b826a7e4f63p-3,
    0x1.f19f97b215f1bp-3,
    0x1.111d262b1f677p-2,
    0x1.294062ed59f06p-2,
    0x1.4135c94176601p-2,
    0x1.58f9a75ab1fddp-2,
    0x1.7088530fa459fp-2,
    0x1.87de2a6aea963p-2,
    0x1.9ef7943a8ed8ap-2,
    0x1.b5d1009e15cc0p-2,
    0x1.cc66e9931c45ep-2,
    0x1.e2b5d3806f63bp-2,
    0x1.f8ba4dbf89abap-2,
    0x1.073879922ffeep-1,
    0x1.11eb3541b4b23p-1,
    0x1.1c73b39ae68c8p-1,
    0x1.26d054cdd12dfp-1,
    0x1.30ff7fce17035p-1,
    0x1.3affa292050b9p-1,
    0x1.44cf325091dd6p-1,
    0x1.4e6cabbe3e5e9p-1,
    0x1.57d69348ceca0p-1,
    0x1.610b7551d2cdfp-1,
    0x1.6a09e667f3bcdp-1,
    0x1.72d0837efff96p-1,
    0x1.7b5df226aafafp-1,
    0x1.83b0e0bff976ep-1,
    0x1.8bc806b151741p-1,
    0x1.93a22499263fbp-1,
    0x1.9b3e047f38741p-1,
    0x1.a29a7a0462782p-1,
    0x1.a9b66290ea1a3p-1,
    0x1.b090a58150200p-1,
    0x1.b728345196e3ep-1,
    0x1.bd7c0ac6f952ap-1,
    0x1.c38b2f180bdb1p-1,
    0x1.c954b213411f5p-1,
    0x1.ced7af43cc773p-1,
    0x1.d4134d14dc93ap-1,
    0x1.d906bcf328d46p-1,
    0x1.ddb13b6ccc23cp-1,
    0x1.e212104f686e5p-1,
    0x1.e6288ec48e112p-1,
    0x1.e9f4156c62ddap-1,
    0x1.ed740e7684963p-1,
    0x1.f0a7efb9230d7p-1,
    0x1.f38f3ac64e589p-1,
    0x1.f6297cff75cb0p-1,
    0x1.f8764fa714ba9p-1,
    0x1.fa7557f08a517p-1,
    0x1.fc26470e19fd3p-1,
    0x1.fd88da3d12526p-1,
    0x1.fe9cdad01883ap-1,
    0x1.ff621e3796d7ep-1,
    0x1.ffd886084cd0dp-1,
    1.0,
};

// The row of k + 128: (cos a, cos a), the factors of (sin r, cos r), and
// (sin a, -sin a), those of (cos r, sin r).
struct GridRow {
    alignas(32) double ofRemainder[2];
    double ofExchanged[2];
};

constexpr std::array<GridRow, 2 * kGridSteps + 1> MakeGrid() noexcept
{
    constexpr int kQuarter = kGridSteps / 2;
    std::array<GridRow, 2 * kGridSteps + 1> grid{};
    for (int k = 0; k <= kGridSteps; ++k) {
        const double sine = kQuarterSines[k <= kQuarter ? k : kGridSteps - k];
        const double cosine = k <= kQuarter ? kQuarterSines[kQuarter - k]
                                            : -kQuarterSines[k - kQuarter];
        grid[kGridSteps + k] = {{cosine, cosine}, {sine, -sine}};
        grid[kGridSteps - k] = {{cosine, cosine}, {-sine, sine}};
    }
    return grid;
}
inline constexpr std::array<GridRow, 2 * kGridSteps + 1> kGrid = MakeGrid();
// The row of k = 0, indexed by k.
inline constexpr const GridRow* kGridMiddle = kGrid.data() + kGridSteps;
// 1, loaded into the upper lane of a register.
inline constexpr double kOne = 1.0;

// sin r and cos r in lanes 0 and 1 from the two series p of z = r^2 (z in
// both lanes): with a = (r, 1), a + (a z) p, where a z is (r z, z).
[[gnu::always_inline]] inline __m128d OfSeries(double r, __m128d z, __m128d p) noexcept
{
    const __m128d a = _mm_loadh_pd(_mm_set_sd(r), &kOne);
    return _mm_add_pd(a, _mm_mul_pd(_mm_mul_pd(a, z), p));
}

// sin x and cos x as doubles in lanes 0 and 1, for |x| within the grid.
[[gnu::always_inline]] inline __m128d GridPair(float argument) noexcept
{
    // The conversion rounds to the nearest integer (the processor's
    // rounding mode, which all of this arithmetic takes as nearest). The
    // product in single precision runs beside the argument's conversion to
    // double, not after it.
    const std::int64_t n = _mm_cvtss_si64(_mm_set_ss(argument * kGridStepsOverPi));
    const double x = static_cast<double>(argument);
    const double k = static_cast<double>(n);
    const double r = (x - k * kGridStep1) - k * kGridStep2;
    // Both series in two lanes.
    const __m128d z = _mm_set1_pd(r * r);
    const __m128d p = _mm_add_pd(_mm_mul_pd(z, _mm_setr_pd(kGridS2, kGridC2)),
                                 _mm_setr_pd(kGridS1, kGridC1));
    const __m128d sc = OfSeries(r, z, p);
    // |k| <= 128: |x| 128/pi stays below 128.5 for |x| below pi.
    const GridRow& row = kGridMiddle[n];
    return _mm_add_pd(_mm_mul_pd(_mm_load_pd(row.ofRemainder), sc),
                      _mm_mul_pd(_mm_load_pd(row.ofExchanged), _mm_shuffle_pd(sc, sc, 1)));
}

// The largest float below pi/4.
inline constexpr std::uint32_t kQuarterPiBits = 0x3f490fdau;

// sin x and cos x as doubles in lanes 0 and 1, for |x| up to pi/4: the
// four-lane forms' two polynomials of the remainder side by side, where x
// itself is the remainder (k = 0). Without a reduction and a table read
// the chain of dependent operations is about a third shorter than the grid
// path's, which a filter running alone waits on every sample; it is
// shorter still as v + (v z) a + (v z z^2) (b + z^2 c5), with v = (x, 1)
// and a and b the series' first two pairs of terms, than as Series gives
// it. The terms after v are below 0.31 |v| and 4e-4 |v|: the roundings of
// this order add a few units of 2^-53 of the result, as those of Series
// do, far below the polynomials' own error, and the bounds above hold.
[[gnu::always_inline]] inline __m128d QuarterPair(float argument) noexcept
{
    const double r = static_cast<double>(argument);
    const __m128d z = _mm_set1_pd(r * r);
    const __m128d z2 = _mm_mul_pd(z, z);
    const __m128d v = _mm_loadh_pd(_mm_set_sd(r), &kOne);
    const __m128d vz = _mm_mul_pd(v, z);
    const __m128d a = _mm_add_pd(_mm_setr_pd(kS1, kC1), _mm_mul_pd(_mm_setr_pd(kS2, kC2), z));
    const __m128d b = _mm_add_pd(_mm_setr_pd(kS3, kC3), _mm_mul_pd(_mm_setr_pd(kS4, kC4), z));
    const __m128d high = _mm_add_pd(b, _mm_mul_pd(z2, _mm_setr_pd(kS5, kC5)));
    return _mm_add_pd(_mm_add_pd(v, _mm_mul_pd(vz, a)), _mm_mul_pd(_mm_mul_pd(vz, z2), high));
}

// Where the four lanes lie: the lanes not tiny (whose sine is not x
// itself); as bits 0 to 3 those beyond the fast path; and whether every
// lane lies within pi/4 (up to kQuarterPiBits), where the reduction by
// pi/2 leaves x itself (k = +0, r = x - 0 = x) and the quadrant changes
// nothing: the four-lane forms then take the polynomials of x directly,
// the same doubles in fewer operations. Filters below an eighth of the
// sampling rate never reduce.
struct FourRanges {
    __m128 notTiny;
    int slowLanes;
    bool quarter;
};

[[gnu::always_inline]] inline FourRanges FourRangesOf(__m128 x) noexcept
{
    const __m128i m = _mm_and_si128(_mm_castps_si128(x), Load(kMagnitudeMaskLanes));
    return {_mm_castsi128_ps(_mm_cmpgt_epi32(m, Load(kTinyTopLanes))),
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(m, Load(kFastLimitLanes)))),
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(m, Load(kQuarterPiLanes)))) == 0};
}

} // namespace sine_cosine_detail

// SineCosine off the grid (zeros, |x| above kGridLimitBits, infinities and
// NaN): x and 1 for zeros, the reduction by pi/2 up to kFastLimit, else the
// slow path. Out of line, as no filter below the Nyquist frequency needs
// it.
SineCosinePair SineCosineOffGrid(float x) noexcept;

// sin x and cos x, each correctly rounded.
[[gnu::always_inline]] inline void SineCosine(float x, float& sine, float& cosine) noexcept
{
    using namespace sine_cosine_detail;
    // One comparison for both ends: zeros, whose sign the series would
    // lose, wrap around.
    if (detail::MagnitudeBits(x) - 1u > kGridLimitBits - 1u) [[unlikely]] {
        const SineCosinePair pair = SineCosineOffGrid(x);
        sine = pair.sine;
        cosine = pair.cosine;
        return;
    }
    const __m128d y = detail::MagnitudeBits(x) <= kQuarterPiBits ? QuarterPair(x) : GridPair(x);
    if (detail::NearMidpointBits(y) != 0) [[unlikely]] {
        const SineCosinePair pair = SineCosineSlow(x);
        sine = pair.sine;
        cosine = pair.cosine;
        return;
    }
    const __m128 rounded = _mm_cvtpd_ps(y);
    sine = _mm_cvtss_f32(rounded);
    cosine = _mm_cvtss_f32(_mm_shuffle_ps(rounded, rounded, 1));
}

// SineCosine4 where no lane needs the slow path; returns the lanes (bits 0
// to 3) that do, whose values are left unfinished.
[[gnu::always_inline]] inline int SineCosine4Fast(__m128 x, __m128& sine, __m128& cosine) noexcept
{
    using namespace sine_cosine_detail;
    const FourRanges ranges = FourRangesOf(x);
    const bool quarter = ranges.quarter;
    simd::F64x2 rl = simd::WidenLow(x);
    simd::F64x2 rh = simd::WidenHigh(x);
    simd::F64x2 shiftedLow = rl, shiftedHigh = rh;
    if (!quarter) {
        rl = ReduceByHalfPi(rl, shiftedLow);
        rh = ReduceByHalfPi(rh, shiftedHigh);
    }
    simd::F64x2 sl, cl, sh, ch;
    OfRemainder(rl, sl, cl);
    OfRemainder(rh, sh, ch);
    const __m128i nearLow = _mm_or_si128(detail::NearMidpoints(sl), detail::NearMidpoints(cl));
    const __m128i nearHigh = _mm_or_si128(detail::NearMidpoints(sh), detail::NearMidpoints(ch));
    if (!quarter) {
        Quadrant(shiftedLow, sl, cl);
        Quadrant(shiftedHigh, sh, ch);
    }
    sine = simd::Select(ranges.notTiny, simd::Narrow(sl, sh), x);
    cosine = simd::Narrow(cl, ch);
    // A tiny lane near a midpoint (a cosine just below 1) takes the slow
    // path, which gives the same x and 1.
    return (_mm_movemask_pd(_mm_castsi128_pd(nearLow))
            | (_mm_movemask_pd(_mm_castsi128_pd(nearHigh)) << 2))
           | ranges.slowLanes;
}

namespace sine_cosine_detail {

// The lanes a fast form left unfinished take the slow path's values.
[[gnu::always_inline]] inline void Finish(int lanes, __m128 x, __m128& sine,
                                          __m128& cosine) noexcept
{
    if (lanes != 0) {
        const FourPairs patched = PatchLanes(x, lanes, sine, cosine);
        sine = patched.sine;
        cosine = patched.cosine;
    }
}

} // namespace sine_cosine_detail

// sin and cos of four floats, each lane as SineCosine gives it.
[[gnu::always_inline]] inline void SineCosine4(__m128 x, __m128& sine, __m128& cosine) noexcept
{
    sine_cosine_detail::Finish(SineCosine4Fast(x, sine, cosine), x, sine, cosine);
}

} // namespace float_sine
