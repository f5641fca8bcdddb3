// Built with AVX2 (engine/CMakeLists.txt) and entered only where the
// processor has it. It calls nothing inline from the header but the
// templates, which no other file instantiates on four-lane doubles, and the
// always-inlined helpers; the rest stays in this file. So no AVX2 copy of a
// function shared with the other files can stand in for theirs.

#include "SinglePrecisionSine.h"

#include <immintrin.h>

namespace float_sine {
namespace {

using namespace detail;

// Negates the lanes whose multiple of pi is odd, as Signed does.
__m256d SignedLanes(__m256d y, __m256d shifted) noexcept
{
    const __m256i parity = _mm256_and_si256(_mm256_castpd_si256(shifted), _mm256_set1_epi64x(1));
    return _mm256_xor_pd(y, _mm256_castsi256_pd(_mm256_slli_epi64(parity, 63)));
}

// Bits 0 to 3: the lanes whose result lies near a midpoint, as Round
// decides it.
int NearMidpointLanes(__m256d y) noexcept
{
    const __m256i low = _mm256_and_si256(_mm256_castpd_si256(y), _mm256_set1_epi64x(0x1fffffff));
    const __m256i offset = _mm256_sub_epi64(low, _mm256_set1_epi64x(kMidpoint - kAmbiguity));
    // offset in [0, 2 kAmbiguity], as an unsigned comparison of 64 bits.
    const __m256i beyond = _mm256_cmpgt_epi64(
        _mm256_xor_si256(offset, _mm256_set1_epi64x(INT64_MIN)),
        _mm256_set1_epi64x(INT64_MIN + 2 * kAmbiguity));
    return _mm256_movemask_pd(_mm256_castsi256_pd(beyond)) ^ 0xf;
}

} // namespace

__m128 Sine4Wide(__m128 x) noexcept
{
    __m256d shifted;
    const __m256d r = Reduce(_mm256_cvtps_pd(x), shifted);
    const __m256d y = SignedLanes(SinOfRemainder(r), shifted);
    const ArgumentRanges ranges = RangesOf(x);
    const __m128 rounded = _mm_blendv_ps(_mm256_cvtpd_ps(y), x, ranges.tiny);
    const int lanes = (NearMidpointLanes(y) & ~_mm_movemask_ps(ranges.tiny)) | ranges.slowLanes;
    return lanes == 0 ? rounded : PatchLanes(rounded, x, lanes);
}

} // namespace float_sine
