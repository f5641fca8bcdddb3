#pragma once
// SineCosine4 with the four lanes' double-precision arithmetic in one AVX2
// register instead of two SSE2 ones: the same operations in the same
// order, so the same bits, in about half the instructions. Only files
// built for AVX2 include it (engine/CMakeLists.txt), and their code runs
// only where the processor has it (simd::kHasAvx2). Everything here is
// always inlined or instantiated on four-lane doubles, which no other file
// does, so no AVX2 copy of a function can stand in for another file's.

#ifndef __AVX2__
#error "SinglePrecisionSineCosineWide.h is for files built with AVX2"
#endif

#include "SinglePrecisionSineCosine.h"
#include "engine/simd/Lanes256.h"

#include <immintrin.h>

namespace float_sine {
namespace sine_cosine_detail {

[[gnu::always_inline]] inline __m256i WideLoad(RepeatedInteger constant) noexcept
{
    return _mm256_load_si256(
        reinterpret_cast<const __m256i*>(kRepeatedIntegerLanes[constant].data()));
}

// Quadrant on four lanes; the exchange is a blend on the sign bit, where
// the shift puts k's parity.
[[gnu::always_inline]] inline void Quadrant(simd::F64x4 shifted, simd::F64x4& sine,
                                            simd::F64x4& cosine) noexcept
{
    const __m256i k = _mm256_castpd_si256(shifted);
    const __m256i odd = _mm256_slli_epi64(k, 63);
    const __m256d s = _mm256_blendv_pd(sine, cosine, _mm256_castsi256_pd(odd));
    const __m256d c = _mm256_blendv_pd(cosine, sine, _mm256_castsi256_pd(odd));
    const __m256i sineSign = _mm256_and_si256(_mm256_slli_epi64(k, 62), WideLoad(kSignBitLanes));
    sine = _mm256_xor_pd(s, _mm256_castsi256_pd(sineSign));
    cosine = _mm256_xor_pd(c, _mm256_castsi256_pd(_mm256_xor_si256(sineSign, odd)));
}

} // namespace sine_cosine_detail

namespace wide {

// SineCosine4Fast in one AVX2 register.
[[gnu::always_inline]] inline int SineCosine4Fast(__m128 x, __m128& sine, __m128& cosine) noexcept
{
    using namespace sine_cosine_detail;
    const FourRanges ranges = FourRangesOf(x);
    const bool quarter = ranges.quarter;
    simd::F64x4 r = simd::Widen(x);
    simd::F64x4 shifted = r;
    if (!quarter)
        r = ReduceByHalfPi(r, shifted);
    simd::F64x4 s, c;
    OfRemainder(r, s, c);
    const __m256i near = _mm256_or_si256(detail::NearMidpoints(s), detail::NearMidpoints(c));
    if (!quarter)
        Quadrant(shifted, s, c);
    sine = _mm_blendv_ps(x, simd::Narrow(s), ranges.notTiny);
    cosine = simd::Narrow(c);
    return _mm256_movemask_pd(_mm256_castsi256_pd(near)) | ranges.slowLanes;
}

// sin and cos of four floats, each lane as SineCosine gives it.
[[gnu::always_inline]] inline void SineCosine4(__m128 x, __m128& sine, __m128& cosine) noexcept
{
    sine_cosine_detail::Finish(SineCosine4Fast(x, sine, cosine), x, sine, cosine);
}

} // namespace wide
} // namespace float_sine
