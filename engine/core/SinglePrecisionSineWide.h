#pragma once
// The AVX2 forms of the sine, always inlined, for files built with AVX2 and
// FMA alone (and entered only where the processor has them,
// simd::kHasAvx2): Sine4Wide, Sine8Wide and the oscillator's AVX2
// group steps, which run them inside their own loop. The fused steps are
// written once for any vector of doubles, so the AVX-512 forms
// (SinglePrecisionSineAvx512.h) take them too. Every helper is always
// inlined or instantiated on vectors that only these files use, so no copy
// built for AVX2 is left for other files to link; the eight-lane forms'
// rare path, PatchLanes8, has its one definition in the AVX2 file.

#if !defined(__AVX2__) || !defined(__FMA__)
#error "SinglePrecisionSineWide.h is for files built with AVX2 and FMA"
#endif

#include "SinglePrecisionSine.h"
#include "engine/simd/Lanes256.h"
#include "engine/simd/RepeatedRows.h"
#ifdef __AVX512F__
#include "engine/simd/Lanes512.h"
#endif

#include <immintrin.h>

#include <cstdint>

namespace float_sine::wide {

// pi as the double nearest to it and the double nearest to the rest.
inline constexpr double kPiHigh = 0x1.921fb54442d18p+1;
inline constexpr double kPiLow = 0x1.1a62633145c07p-53;

// Negates the lanes whose multiple of pi is odd: the low bit of the
// shifted multiple, moved to the sign.
[[gnu::always_inline]] inline simd::F64x4 Signed(simd::F64x4 y, simd::F64x4 shifted) noexcept
{
    return _mm256_xor_pd(y,
                         _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_castpd_si256(shifted), 63)));
}

#ifdef __AVX512F__
// (The masked shift with every lane set is the plain one; GCC 12's plain
// form takes an uninitialised source that its own warning then flags.)
[[gnu::always_inline]] inline simd::F64x8 Signed(simd::F64x8 y, simd::F64x8 shifted) noexcept
{
    return _mm512_castsi512_pd(_mm512_xor_si512(
        _mm512_castpd_si512(y), _mm512_maskz_slli_epi64(0xff, _mm512_castpd_si512(shifted), 63)));
}
#endif

// sin of n vectors of doubles side by side, before rounding to float: each
// step taken for all of them before the next, so that n chains of
// dependent operations run at once. k = round(x / pi) by the shifter's
// rounding, r = x - k pi in two fused parts (the first exact), and
// r + r z (c1 + z (c2 + ... + z c6)) with z = r^2 by Horner's rule, negated
// where k is odd. D is a lane type of doubles with fused multiply-adds.
template <int n, typename D>
[[gnu::always_inline]] inline void FusedSines(const D* x, D* y) noexcept
{
    using namespace detail;
    D shifted[n];
    D k[n];
    D r[n];
    D z[n];
    const D shifter(kShifter);
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i)
        shifted[i] = MulAdd(x[i], D(kInversePi), shifter);
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i)
        k[i] = shifted[i] - shifter;
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i)
        r[i] = NegMulAdd(k[i], D(kPiHigh), x[i]);
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i)
        r[i] = NegMulAdd(k[i], D(kPiLow), r[i]);
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i)
        z[i] = r[i] * r[i];
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i)
        y[i] = MulAdd(D(kC6), z[i], D(kC5));
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i)
        y[i] = MulAdd(y[i], z[i], D(kC4));
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i)
        y[i] = MulAdd(y[i], z[i], D(kC3));
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i)
        y[i] = MulAdd(y[i], z[i], D(kC2));
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i) {
        y[i] = MulAdd(y[i], z[i], D(kC1));
        z[i] = r[i] * z[i];
    }
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i)
        y[i] = Signed(MulAdd(z[i], y[i], r[i]), shifted[i]);
}

// The integer constants, each repeated in eight words and read from
// memory, where the comparisons and additions take them as operands: set1
// of a word costs three instructions with AVX2, repeated in every pass of
// the oscillators' loop, which has no register to keep it in.
enum RepeatedWord : int { kTinyWords, kFastLimitWords, kMagnitudeWords, kRepeatedWordCount };
using WordRows = simd::RepeatedRows<std::int32_t, 8, kRepeatedWordCount>;
[[gnu::visibility("hidden")]] alignas(32) extern const WordRows kRepeatedWords;

[[gnu::always_inline]] inline __m256i Words(RepeatedWord constant) noexcept
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(kRepeatedWords[constant].data()));
}

// sin of four floats, each lane as Sine gives it.
[[gnu::always_inline]] inline __m128 Sine4(__m128 x) noexcept
{
    using namespace detail;
    const simd::F64x4 wide = simd::Widen(x);
    simd::F64x4 y;
    FusedSines<1>(&wide, &y);
    const ArgumentRanges ranges = RangesOf(x);
    const __m128 rounded = _mm_blendv_ps(simd::Narrow(y), x, ranges.tiny);
    const int lanes = (_mm256_movemask_pd(_mm256_castsi256_pd(NearMidpoints(y)))
                       & ~_mm_movemask_ps(ranges.tiny))
                      | ranges.slowLanes;
    return lanes == 0 ? rounded : PatchLanes(rounded, x, lanes);
}

// Lanes set in `lanes` (bits 0 to 7) take SineSlow(x) instead: the rare
// path, out of line (SinglePrecisionSine.avx2fma.cpp, also for the AVX-512
// form, whose processors have AVX2).
__m256 PatchLanes8(__m256 v, __m256 x, unsigned lanes) noexcept;

// sin of n times eight floats, each lane as Sine gives it: their
// double-precision chains side by side, then each eight rounded, the
// range and midpoint checks taken together and told apart only where one
// holds.
template <int n>
[[gnu::always_inline]] inline void Sine8(const __m256* x, __m256* sine) noexcept
{
    simd::F64x4 wide[2 * n];
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i) {
        wide[2 * i] = simd::Widen(simd::Low(x[i]));
        wide[2 * i + 1] = simd::Widen(simd::High(x[i]));
    }
    simd::F64x4 y[2 * n];
    FusedSines<2 * n>(wide, y);
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i) {
        const __m256i m = _mm256_and_si256(_mm256_castps_si256(x[i]), Words(kMagnitudeWords));
        const __m256 tiny = _mm256_castsi256_ps(_mm256_cmpgt_epi32(Words(kTinyWords), m));
        const __m256i slow = _mm256_cmpgt_epi32(m, Words(kFastLimitWords));
        const __m256i nearLow = detail::NearMidpoints(y[2 * i]);
        const __m256i nearHigh = detail::NearMidpoints(y[2 * i + 1]);
        sine[i] = _mm256_blendv_ps(simd::Join(simd::Narrow(y[2 * i]), simd::Narrow(y[2 * i + 1])),
                                   x[i], tiny);
        const __m256i suspects = _mm256_or_si256(_mm256_or_si256(nearLow, nearHigh), slow);
        if (!_mm256_testz_si256(suspects, suspects)) [[unlikely]] {
            const unsigned near = static_cast<unsigned>(
                _mm256_movemask_pd(_mm256_castsi256_pd(nearLow))
                | (_mm256_movemask_pd(_mm256_castsi256_pd(nearHigh)) << 4));
            const unsigned lanes = (near & ~static_cast<unsigned>(_mm256_movemask_ps(tiny)))
                                   | static_cast<unsigned>(
                                       _mm256_movemask_ps(_mm256_castsi256_ps(slow)));
            if (lanes != 0)
                sine[i] = PatchLanes8(sine[i], x[i], lanes);
        }
    }
}

} // namespace float_sine::wide
