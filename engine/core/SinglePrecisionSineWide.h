#pragma once
// The four-lane sine with its double-precision arithmetic in one AVX2
// register, always inlined, for files built with AVX2 alone (and entered
// only where the processor has it, float_sine::kWideLanes): Sine4Wide and
// the oscillator's AVX2 group steps, which run it inside their own loop.
// Every helper is always inlined, so no copy built for AVX2 is left for
// other files to link.

#ifndef __AVX2__
#error "SinglePrecisionSineWide.h is for files built with AVX2"
#endif

#include "SinglePrecisionSine.h"

#include <immintrin.h>

#include <array>
#include <cstdint>

namespace float_sine::wide {

// Negates the lanes whose multiple of pi is odd, as Signed does.
[[gnu::always_inline]] inline __m256d SignedLanes(__m256d y, __m256d shifted) noexcept
{
    const __m256i parity = _mm256_and_si256(_mm256_castpd_si256(shifted), _mm256_set1_epi64x(1));
    return _mm256_xor_pd(y, _mm256_castsi256_pd(_mm256_slli_epi64(parity, 63)));
}

// The integer constants, each repeated in eight words and read from
// memory, where the comparisons and additions take them as operands: set1
// of a word costs three instructions with AVX2, repeated in every pass of
// the oscillators' loop, which has no register to keep it in.
enum RepeatedWord : int {
    kTinyWords,
    kFastLimitWords,
    kMagnitudeWords,
    kNearTopBiasWords,
    kNearTopFloorWords,
    kRepeatedWordCount
};
alignas(32) extern const std::array<std::array<std::int32_t, 8>, kRepeatedWordCount> kRepeatedWords;

[[gnu::always_inline]] inline __m256i Words(RepeatedWord constant) noexcept
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(kRepeatedWords[constant].data()));
}

// Bits 0 to 3: the lanes whose result lies near a midpoint, as Round
// decides it.
[[gnu::always_inline]] inline int NearMidpointLanes(__m256d y) noexcept
{
    using namespace detail;
    const __m256i offset = _mm256_add_epi32(_mm256_slli_epi64(_mm256_castpd_si256(y), 35),
                                            Words(kNearTopBiasWords));
    return _mm256_movemask_pd(
        _mm256_castsi256_pd(_mm256_cmpgt_epi32(offset, Words(kNearTopFloorWords))));
}

// sin of four floats, each lane as Sine gives it.
[[gnu::always_inline]] inline __m128 Sine4(__m128 x) noexcept
{
    using namespace detail;
    __m256d shifted;
    const __m256d r = Reduce(_mm256_cvtps_pd(x), shifted);
    const __m256d y = SignedLanes(SinOfRemainder(r), shifted);
    const ArgumentRanges ranges = RangesOf(x);
    const __m128 rounded = _mm_blendv_ps(_mm256_cvtpd_ps(y), x, ranges.tiny);
    const int lanes = (NearMidpointLanes(y) & ~_mm_movemask_ps(ranges.tiny)) | ranges.slowLanes;
    return lanes == 0 ? rounded : PatchLanes(rounded, x, lanes);
}

// The eight lanes of x as two halves of four.
[[gnu::always_inline]] inline __m128 Low(__m256 x) noexcept
{
    return _mm256_castps256_ps128(x);
}
[[gnu::always_inline]] inline __m128 High(__m256 x) noexcept
{
    return _mm256_extractf128_ps(x, 1);
}
[[gnu::always_inline]] inline __m256 Join(__m128 low, __m128 high) noexcept
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

// sin of eight floats, each lane as Sine gives it: Sine4 on both halves,
// their double-precision chains side by side and the range checks once.
[[gnu::always_inline]] inline __m256 Sine8(__m256 x) noexcept
{
    using namespace detail;
    __m256d shiftedLow, shiftedHigh;
    const __m256d rl = Reduce(_mm256_cvtps_pd(Low(x)), shiftedLow);
    const __m256d rh = Reduce(_mm256_cvtps_pd(High(x)), shiftedHigh);
    const __m256d yl = SignedLanes(SinOfRemainder(rl), shiftedLow);
    const __m256d yh = SignedLanes(SinOfRemainder(rh), shiftedHigh);
    const __m256i m = _mm256_and_si256(_mm256_castps_si256(x), Words(kMagnitudeWords));
    const __m256 tiny = _mm256_castsi256_ps(_mm256_cmpgt_epi32(Words(kTinyWords), m));
    const int slowLanes = _mm256_movemask_ps(
        _mm256_castsi256_ps(_mm256_cmpgt_epi32(m, Words(kFastLimitWords))));
    const __m256 rounded = _mm256_blendv_ps(Join(_mm256_cvtpd_ps(yl), _mm256_cvtpd_ps(yh)), x,
                                            tiny);
    const int lanes = ((NearMidpointLanes(yl) | (NearMidpointLanes(yh) << 4))
                       & ~_mm256_movemask_ps(tiny))
                      | slowLanes;
    if (lanes == 0)
        return rounded;
    __m128 low = Low(rounded);
    __m128 high = High(rounded);
    if ((lanes & 0xf) != 0)
        low = PatchLanes(low, Low(x), lanes & 0xf);
    if ((lanes >> 4) != 0)
        high = PatchLanes(high, High(x), lanes >> 4);
    return Join(low, high);
}

} // namespace float_sine::wide
