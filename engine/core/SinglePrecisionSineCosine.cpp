#include "SinglePrecisionSineCosine.h"

#include <cmath>

namespace float_sine {

// As SineSlow: extended precision settles the results near a midpoint
// between floats and reduces the arguments beyond the fast path.
SineCosinePair SineCosineSlow(float x) noexcept
{
    long double s;
    long double c;
    ::sincosl(static_cast<long double>(x), &s, &c);
    return {static_cast<float>(s), static_cast<float>(c)};
}

namespace {

using namespace sine_cosine_detail;

// Quadrant for one argument, whose sin r and cos r stand in lanes 0 and 1
// of y: lane 0 becomes sin x, lane 1 cos x. The masks of each k mod 4 come
// from a table: which lanes exchange (all or none) and which negate.
struct PairQuadrantMasks {
    alignas(16) std::int64_t exchange[2];
    alignas(16) std::int64_t signs[2];
};
inline constexpr PairQuadrantMasks kPairQuadrants[4] = {
    {{0, 0}, {0, 0}},               // sin r, cos r
    {{-1, -1}, {0, kSignBit}},      // cos r, -sin r
    {{0, 0}, {kSignBit, kSignBit}}, // -sin r, -cos r
    {{-1, -1}, {kSignBit, 0}},      // -cos r, sin r
};

__m128d PairQuadrant(double shifted, __m128d y) noexcept
{
    const PairQuadrantMasks& masks = kPairQuadrants[detail::Bits(shifted) & 3u];
    const __m128d exchange = _mm_castsi128_pd(
        _mm_load_si128(reinterpret_cast<const __m128i*>(masks.exchange)));
    const __m128d signs = _mm_castsi128_pd(
        _mm_load_si128(reinterpret_cast<const __m128i*>(masks.signs)));
    const __m128d exchanged = _mm_shuffle_pd(y, y, 1);
    return _mm_xor_pd(_mm_xor_pd(y, _mm_and_pd(_mm_xor_pd(y, exchanged), exchange)), signs);
}

} // namespace

SineCosinePair SineCosineOffGrid(float x) noexcept
{
    using namespace sine_cosine_detail;
    if (detail::MagnitudeBits(x) < detail::kTinyBits)
        return {x, 1.0f};
    if (detail::MagnitudeBits(x) > detail::kFastLimitBits)
        return SineCosineSlow(x);
    double shifted;
    const double r = ReduceByHalfPi(static_cast<double>(x), shifted);
    // OfRemainder with the sine in lane 0 and the cosine in lane 1, each
    // lane running the operations of its own series: a = (r, 1), and a z
    // is (r z, z).
    const double z = r * r;
    const simd::F64x2 zz(z);
    const simd::F64x2 a = _mm_move_sd(Load<simd::F64x2>(kOneLanes), _mm_set_sd(r));
    const simd::F64x2 p = Series<simd::F64x2>(zz, zz * zz, _mm_setr_pd(kS1, kC1),
                                              _mm_setr_pd(kS2, kC2), _mm_setr_pd(kS3, kC3),
                                              _mm_setr_pd(kS4, kC4), _mm_setr_pd(kS5, kC5));
    const simd::F64x2 y = a + (a * zz) * p;
    if (detail::NearMidpointBits(y) != 0)
        return SineCosineSlow(x);
    const __m128 rounded = _mm_cvtpd_ps(PairQuadrant(shifted, y));
    return {_mm_cvtss_f32(rounded), _mm_cvtss_f32(_mm_shuffle_ps(rounded, rounded, 1))};
}

namespace sine_cosine_detail {

namespace {

constexpr std::int32_t kMagnitudeBoundValues[kMagnitudeBoundCount] = {
    0x7fffffff, static_cast<std::int32_t>(detail::kTinyBits - 1),
    static_cast<std::int32_t>(kQuarterPiBits), static_cast<std::int32_t>(detail::kFastLimitBits)};

} // namespace

alignas(32) constinit const simd::RepeatedRows<double, 4, kRepeatedCount> kRepeatedLanes =
    simd::Repeat<4>(kRepeatedValues);
alignas(32) constinit const
    simd::RepeatedRows<std::int64_t, 4, kRepeatedIntegerCount> kRepeatedIntegerLanes =
        simd::Repeat<4>(kRepeatedIntegerValues);

alignas(16) constinit const
    simd::RepeatedRows<std::int32_t, 4, kMagnitudeBoundCount> kMagnitudeBoundLanes =
        simd::Repeat<4>(kMagnitudeBoundValues);

FourPairs PatchLanes(__m128 x, int lanes, __m128 sine, __m128 cosine) noexcept
{
    alignas(16) float arguments[4];
    alignas(16) float sines[4];
    alignas(16) float cosines[4];
    _mm_store_ps(arguments, x);
    _mm_store_ps(sines, sine);
    _mm_store_ps(cosines, cosine);
    for (int i = 0; i < 4; ++i)
        if ((lanes >> i) & 1) {
            const SineCosinePair pair = SineCosineSlow(arguments[i]);
            sines[i] = pair.sine;
            cosines[i] = pair.cosine;
        }
    return {_mm_load_ps(sines), _mm_load_ps(cosines)};
}

} // namespace sine_cosine_detail
} // namespace float_sine
