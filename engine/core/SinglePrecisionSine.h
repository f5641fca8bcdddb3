#pragma once
// The sine of a single-precision argument, correctly rounded: the float
// nearest to the true value. The oscillator's sine takes it, in the scalar
// form for one object or the lane forms for groups of four: four lanes in
// two SSE2 registers, and where the processor has them, eight lanes (two
// groups) in AVX2 registers or in one AVX-512 register. The forms reach
// their results by different ways, but a correctly rounded result is
// unique: they give the same bits. The exhaustive test checks each of them
// on every float up to kFastLimit against a reference.
//
// |x| below 2^-12: sin x rounds to x (the next term is under half a unit
// in the last place).
//
// The scalar form, from 2^-12 to 8 (the oscillator's arguments lie in
// [0, 2 pi]): the table entry of the nearest step of pi/64 (SineTable.h)
// gives sin x as a polynomial of degree 5 in the exact remainder, within
// 2^-40.5 of its value; the result is rounded to float unless it lies
// within kTableAmbiguity units of 2^-52 of a midpoint between two floats,
// and goes to the slow path then (about one argument in 16,000). Negative
// arguments take their mirror's sine; those from 8 take the SSE2 form's
// way, in one lane.
//
// The lane forms, up to kFastLimit: the argument is reduced by the nearest
// multiple of pi, an odd polynomial of degree 13 gives the sine of the
// remainder within 2^-43 of its value, and the result is rounded to float
// unless it lies within kAmbiguity units of 2^-52 of a midpoint between
// two floats, where that error could tip the rounding; then (about one
// argument in 30,000), above kFastLimit, for infinities and NaN, the
// argument goes to the extended-precision slow path. The SSE2 form reduces
// in three exact parts and sums the polynomial in pairs of terms. The AVX2
// and AVX-512 forms take fused multiply-adds, which round once: x - k pi1
// with pi1 the double nearest pi is then exact (a multiple of 2^-51 below
// 2 in magnitude), one more part of pi leaves an error far below the
// polynomial's, and the polynomial by Horner's rule rounds less than the
// pairs do, so their results stay within the same window.
//
// Sine4Wide is the AVX2 form on four lanes, Sine8Wide on eight and
// Sine8Avx512 the AVX-512 one; each lives in a file of its own built for
// its instruction set, and runs only where the processor has it
// (simd::kHasAvx2, simd::kHasAvx512). SinglePrecisionSineWide.h and
// SinglePrecisionSineAvx512.h hold their always-inlined bodies, for the
// files built for those sets.

#include "SineTable.h"
#include "engine/simd/Lanes128.h"
#include "engine/simd/RepeatedRows.h"
#ifdef __AVX2__
#include "engine/simd/Lanes256.h"
#endif

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace float_sine {

// Largest magnitude of the fast path: the multiple of pi stays below 2^16,
// so it times each 36-bit part of pi is exact.
inline constexpr float kFastLimit = 65536.0f;

// The slow path: the extended-precision sine rounded to float.
float SineSlow(float x) noexcept;

// sin of four floats, each lane as Sine gives it, with AVX2.
__m128 Sine4Wide(__m128 x) noexcept;
// sin of the eight floats from x into y, each as Sine gives it: the AVX2
// and AVX-512 forms of the oscillators' pairs of groups.
void Sine8Wide(const float* x, float* y) noexcept;
void Sine8Avx512(const float* x, float* y) noexcept;

namespace detail {

inline constexpr double kInversePi = 0x1.45f306dc9c883p-2;
inline constexpr double kPi1 = 0x1.921fb54440000p+1;
inline constexpr double kPi2 = 0x1.68c234c4c0000p-38;
inline constexpr double kPi3 = 0x1.98a2e03700000p-76;
// Adding 1.5 * 2^52 rounds to an integer held in the low bits.
inline constexpr double kShifter = 0x1.8p52;
// sin r = r + r z (c1 + c2 z + ... + c6 z^5), z = r^2, |r| <= pi/2: a
// weighted minimax fit, relative error below 2^-43.
inline constexpr double kC1 = -0x1.5555555549300p-3;
inline constexpr double kC2 = 0x1.1111110b13b15p-7;
inline constexpr double kC3 = -0x1.a019fdb0b62b3p-13;
inline constexpr double kC4 = 0x1.71dd09e337a3cp-19;
inline constexpr double kC5 = -0x1.ae073111720b3p-26;
inline constexpr double kC6 = 0x1.531436bab0e70p-33;
inline constexpr std::uint32_t kTinyBits = 0x39800000u; // 2^-12
inline constexpr std::uint32_t kFastLimitBits = 0x47800000u;
// Units of the last place of a double within which a result is taken as
// near a midpoint: several times the fast path's error.
inline constexpr std::int32_t kAmbiguity = 1 << 13;
inline constexpr std::int32_t kMidpoint = 1 << 28;
// The vector forms tell a lane near a midpoint with one signed comparison
// of 32 bits: the 29 bits below float precision, shifted up by 35, fill
// the high half of the lane; adding kNearTopBias puts the offsets within
// kAmbiguity of 2^28 (shifted up by 3) at the top of the signed range, and
// every other offset at or below kNearTopFloor.
inline constexpr std::int32_t kNearTopBias = static_cast<std::int32_t>(
    0x7fffffffu - (static_cast<std::uint32_t>(2 * kAmbiguity) << 3)
    - (static_cast<std::uint32_t>(kMidpoint - kAmbiguity) << 3));
inline constexpr std::int32_t kNearTopFloor = static_cast<std::int32_t>(
    0x7fffffffu - (static_cast<std::uint32_t>(2 * kAmbiguity) << 3) - 1u);

// r = x - k pi with k = round(x / pi), below 2^16, in three parts (the
// first subtraction is exact); the shifted k's low bit says whether to
// negate. D is a double or a lane type of doubles.
template <typename D>
[[gnu::always_inline]] inline D Reduce(D x, D& shifted) noexcept
{
    shifted = x * D(kInversePi) + D(kShifter);
    const D k = shifted - D(kShifter);
    return ((x - k * D(kPi1)) - k * D(kPi2)) - k * D(kPi3);
}

// sin r for |r| <= pi/2, the polynomial summed in pairs of terms (Estrin's
// scheme) to keep the chain of dependent operations short.
template <typename D>
[[gnu::always_inline]] inline D SinOfRemainder(D r) noexcept
{
    const D z = r * r;
    const D z2 = z * z;
    const D a = D(kC1) + D(kC2) * z;
    const D b = D(kC3) + D(kC4) * z;
    const D c = D(kC5) + D(kC6) * z;
    const D p = a + z2 * (b + z2 * c);
    return r + (r * z) * p;
}

inline std::uint32_t MagnitudeBits(float x) noexcept
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits & 0x7fffffffu;
}

inline std::uint64_t Bits(double y) noexcept
{
    std::uint64_t bits;
    std::memcpy(&bits, &y, sizeof bits);
    return bits;
}

// Negates y where the multiple of pi is odd.
inline double Signed(double y, double shifted) noexcept
{
    const std::uint64_t flip = (Bits(shifted) & 1u) << 63;
    const std::uint64_t bits = Bits(y) ^ flip;
    double result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// Rounds a fast-path result, or takes the slow path when the bits below
// float precision put it within kAmbiguity units of a midpoint.
inline float Round(double y, float x) noexcept
{
    const std::int32_t low = static_cast<std::int32_t>(Bits(y) & 0x1fffffffu);
    const std::int32_t offset = low - (kMidpoint - kAmbiguity);
    return offset >= 0 && offset <= 2 * kAmbiguity ? SineSlow(x) : static_cast<float>(y);
}

// Arguments the table does not serve: below 2^-12 (their sine is the
// argument itself), negative, 8 and above, infinities and NaN.
float SineBeyondTable(float x) noexcept;

// sin x in double precision from the table, for x from 2^-12 to 8. The
// polynomial by Horner's rule, in the fewest instructions: summing it in
// pairs of terms (Estrin's scheme) would shorten its chain of dependent
// operations from ten to six for three instructions more, but while the
// chain runs the processor runs ahead into the steps of other objects.
[[gnu::always_inline]] inline double SineFromTable(double x) noexcept
{
    // The nearest step, rounded by the processor's conversion: the product
    // is at most 162.98 as x is at most 8, so the step indexes the table.
    const long k = std::lrint(x * (kInversePi * kStepsPerPi));
    const double r = x - kSineTable.centre[k];
    const auto& c = kSineTable.series;
    double y = c[5][k];
    y = y * r + c[4][k];
    y = y * r + c[3][k];
    y = y * r + c[2][k];
    y = y * r + c[1][k];
    return y * r + c[0][k];
}

// Units of the last place of a double within which a result of the table
// is taken as near a midpoint between floats. The table's error is below
// 5,600 such units, so a result outside the window rounds as the true sine
// does:
// - Approximation. k is within 0.5 + 2^-44 of x 64/pi, so |r| <= rho =
//   pi/128 + 2^-45. Taylor's remainder after r^5 is -sin(c + t) r^6/720
//   for some t between 0 and r (c the centre), and |sin(c + t)| <= |sin x|
//   + |r|. And |r| <= 1.0002 |sin x| for every x served: where c rounds a
//   multiple of pi, |r| exceeds x's distance d from it by at most 2^-50,
//   d >= 2^-24 for a float from 2^-12 to 8 (d = 0.0000000874 at pi) and
//   |sin x| >= 0.9999 d; elsewhere |sin x| >= sin(pi/128 - 2^-45). So the
//   remainder is below 2.0002 rho^6/720 |sin x| < 2^-40.57 |sin x|.
// - Arithmetic. r is exact (x and c are multiples of 2^-58 and differ by
//   less than 2^-5). Rounding the coefficients and the ten operations adds
//   at most 11 units of 2^-53 per term, relative to the sum of |c_j r^j|,
//   which is below 1.001 (|sin c| + |r|) <= 1.001 (|sin x| + 2|r|) <=
//   3.01 |sin x|: under 2^-47.9 |sin x|.
// Together below 2^-40.56 |sin x|, and |y| < 2^53 units of its last place:
// below 2^12.44 < 5,600 units, against 16,384 on either side.
inline constexpr double kTableErrorUnits = 5600.0;
inline constexpr std::uint32_t kTableAmbiguity = 1u << 14;
static_assert(kTableErrorUnits < kTableAmbiguity);

// Rounds a result of the table, or takes the slow path when it lies near a
// midpoint: the window starts kTableAmbiguity units below the midpoint and
// ends one unit short of as far above it, so one mask of the offset's bits
// tells whether it holds y.
inline float RoundTableResult(double y, float x) noexcept
{
    constexpr std::uint32_t kAboveWindow = 0x1fffffffu & ~(2 * kTableAmbiguity - 1);
    const std::uint32_t offset = static_cast<std::uint32_t>(Bits(y))
                                 - (static_cast<std::uint32_t>(kMidpoint) - kTableAmbiguity);
    return (offset & kAboveWindow) == 0 ? SineSlow(x) : static_cast<float>(y);
}

} // namespace detail

// sin x, correctly rounded.
[[gnu::always_inline]] inline float Sine(float x) noexcept
{
    using namespace detail;
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // One unsigned comparison leaves to the out-of-line path the arguments
    // below 2^-12 (whose difference wraps around) and all beyond the
    // table, the negative ones by their sign bit.
    if (bits - kTinyBits > kTableLimitBits - kTinyBits) [[unlikely]]
        return SineBeyondTable(x);
    return RoundTableResult(SineFromTable(static_cast<double>(x)), x);
}

namespace detail {

// Two lanes of Signed.
inline simd::F64x2 Signed(simd::F64x2 y, simd::F64x2 shifted) noexcept
{
    const __m128i parity = _mm_and_si128(_mm_castpd_si128(shifted), _mm_set1_epi64x(1));
    return _mm_xor_pd(y, _mm_castsi128_pd(_mm_slli_epi64(parity, 63)));
}

// The midpoint test's bias and floor in every word of an AVX2 register,
// read from memory, where the addition and the comparison take them as
// operands (the two-lane form's constants cost nothing to build).
enum MidpointRow : int { kNearTopBiasRow, kNearTopFloorRow, kMidpointRowCount };
using MidpointRows = simd::RepeatedRows<std::int32_t, 8, kMidpointRowCount>;
[[gnu::visibility("hidden")]] alignas(32) extern const MidpointRows kMidpointRows;

// The lanes of y whose value lies near a midpoint, as Round decides it:
// their high words all ones. Every vector form of the sine and of the
// sine-and-cosine takes it (the AVX-512 form in whole 64-bit lanes). Always
// inlined, as the AVX2 files take it too.
[[gnu::always_inline]] inline __m128i NearMidpoints(simd::F64x2 y) noexcept
{
    const __m128i offset = _mm_add_epi32(_mm_slli_epi64(_mm_castpd_si128(y), 35),
                                         _mm_set1_epi32(kNearTopBias));
    return _mm_cmpgt_epi32(offset, _mm_set1_epi32(kNearTopFloor));
}
#ifdef __AVX2__
[[gnu::always_inline]] inline __m256i NearMidpoints(simd::F64x4 y) noexcept
{
    const auto row = [](MidpointRow r) {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(kMidpointRows[r].data()));
    };
    const __m256i offset = _mm256_add_epi32(_mm256_slli_epi64(_mm256_castpd_si256(y), 35),
                                            row(kNearTopBiasRow));
    return _mm256_cmpgt_epi32(offset, row(kNearTopFloorRow));
}
#endif

// Bits 0 and 1: the two lanes near a midpoint.
[[gnu::always_inline]] inline int NearMidpointBits(simd::F64x2 y) noexcept
{
    return _mm_movemask_pd(_mm_castsi128_pd(NearMidpoints(y)));
}

// The lanes whose argument lies below 2^-12 (their sine is the argument
// itself), and as bits 0 to 3 those beyond the fast path. Always inlined,
// as the AVX2 file takes it too.
struct ArgumentRanges {
    __m128 tiny;
    int slowLanes;
};

[[gnu::always_inline]] inline ArgumentRanges RangesOf(__m128 x) noexcept
{
    const __m128i m = _mm_and_si128(_mm_castps_si128(x), _mm_set1_epi32(0x7fffffff));
    return {_mm_castsi128_ps(_mm_cmplt_epi32(m, _mm_set1_epi32(static_cast<int>(kTinyBits)))),
            _mm_movemask_ps(_mm_castsi128_ps(
                _mm_cmpgt_epi32(m, _mm_set1_epi32(static_cast<int>(kFastLimitBits)))))};
}

// Lanes set in `lanes` (bits 0 to 3) take SineSlow(x) instead: the rare
// path, out of line.
__m128 PatchLanes(__m128 v, __m128 x, int lanes) noexcept;

} // namespace detail

// sin of four floats, each lane as Sine gives it.
[[gnu::always_inline]] inline __m128 Sine4(__m128 x) noexcept
{
    using namespace detail;
    simd::F64x2 shiftedLow, shiftedHigh;
    const simd::F64x2 rl = Reduce(simd::WidenLow(x), shiftedLow);
    const simd::F64x2 rh = Reduce(simd::WidenHigh(x), shiftedHigh);
    const simd::F64x2 yl = Signed(SinOfRemainder(rl), shiftedLow);
    const simd::F64x2 yh = Signed(SinOfRemainder(rh), shiftedHigh);
    const ArgumentRanges ranges = RangesOf(x);
    const __m128 y = simd::Select(ranges.tiny, x, simd::Narrow(yl, yh));
    const int lanes = ((NearMidpointBits(yl) | (NearMidpointBits(yh) << 2))
                       & ~_mm_movemask_ps(ranges.tiny))
                      | ranges.slowLanes;
    return lanes == 0 ? y : PatchLanes(y, x, lanes);
}

} // namespace float_sine
