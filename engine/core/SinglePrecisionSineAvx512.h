#pragma once
// The AVX-512 form of the sine on eight lanes, always inlined, for files
// built with AVX-512 (F and VL) and FMA alone, and entered only where the
// processor has them (simd::kHasAvx512): Sine8Avx512 and the
// oscillator's AVX-512 group steps. The eight lanes' doubles fill one
// register, where the AVX2 form needs two, and the range and midpoint
// checks end in mask registers. The fused steps are the AVX2 form's
// (SinglePrecisionSineWide.h), on eight lanes. Everything here is always
// inlined or instantiated on eight-lane doubles, which no other file does.

#if !defined(__AVX512F__) || !defined(__AVX512VL__) || !defined(__FMA__)
#error "SinglePrecisionSineAvx512.h is for files built with AVX-512 F and VL and FMA"
#endif

#include "SinglePrecisionSineWide.h"
#include "engine/simd/Lanes512.h"
#include "engine/simd/RepeatedRows.h"

#include <immintrin.h>

#include <cstdint>

namespace float_sine::avx512 {

// The midpoint test of NearMidpoints as one signed comparison of the whole
// 64-bit lanes: their low words are zero after the shift, so adding the
// bias to the high word and comparing with the floor over a low word of
// all ones decides as the high words alone do. Read from memory, where the
// addition and the comparison take them as operands, like wide::Words.
enum RepeatedQuad : int { kNearTopBiasQuads, kNearTopFloorQuads, kRepeatedQuadCount };
using QuadRows = simd::RepeatedRows<std::int64_t, 8, kRepeatedQuadCount>;
[[gnu::visibility("hidden")]] alignas(64) extern const QuadRows kRepeatedQuads;

[[gnu::always_inline]] inline __m512i Quads(RepeatedQuad constant) noexcept
{
    return _mm512_load_si512(kRepeatedQuads[constant].data());
}

// sin of n times eight floats, each lane as Sine gives it.
template <int n>
[[gnu::always_inline]] inline void Sine8(const __m256* x, __m256* sine) noexcept
{
    using namespace detail;
    simd::F64x8 wide[n];
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i)
        wide[i] = simd::Widen(x[i]);
    simd::F64x8 y[n];
    wide::FusedSines<n>(wide, y);
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i) {
        using wide::Words;
        const __m256i m = _mm256_and_si256(_mm256_castps_si256(x[i]), Words(wide::kMagnitudeWords));
        const __mmask8 tiny = _mm256_cmpgt_epi32_mask(Words(wide::kTinyWords), m);
        const __mmask8 slow = _mm256_cmpgt_epi32_mask(m, Words(wide::kFastLimitWords));
        const __m512i offset = _mm512_add_epi64(
            _mm512_maskz_slli_epi64(0xff, _mm512_castpd_si512(y[i]), 35), Quads(kNearTopBiasQuads));
        const __mmask8 near = _mm512_cmpgt_epi64_mask(offset, Quads(kNearTopFloorQuads));
        sine[i] = _mm256_mask_blend_ps(tiny, simd::Narrow(y[i]), x[i]);
        if ((near | slow) != 0) [[unlikely]] {
            const unsigned lanes = (static_cast<unsigned>(near) & ~static_cast<unsigned>(tiny))
                                   | slow;
            if (lanes != 0)
                sine[i] = wide::PatchLanes8(sine[i], x[i], lanes);
        }
    }
}

} // namespace float_sine::avx512
