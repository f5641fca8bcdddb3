// The delay's linear taps eight at a time, two groups of four side by side,
// with their double-precision interpolation four lanes to one AVX2 register
// and the line read by gathers. Built with AVX2 (engine/CMakeLists.txt) and
// entered only where the processor has it (Delay::wideGroups). Every lane's
// operations are DoDSP's for its tap, in its order, and the feedback is
// added tap by tap in body order, so the bits are the same.

#include "Delay.h"
#include "engine/simd/Lanes256.h"

#include <immintrin.h>

namespace DSP_OBJECTS {
namespace {

using simd::High;
using simd::Join;

// What every pair of groups reads in one sample, in eight lanes.
struct PairLanes {
    explicit PairLanes(const Delay& d) noexcept
        : maxTime(_mm256_set1_ps(d.maxTime)), samplesPerMs(_mm256_set1_ps(d.samplesPerMs)),
          writeNext(_mm256_set1_ps(static_cast<float>(d.writePos + 1))),
          length(_mm256_set1_ps(static_cast<float>(d.lineLength))),
          readEnd(_mm256_set1_epi32(d.readEnd)), line(d.line.get()), outputs(d.tapOutputs)
    {
    }

    __m256 maxTime;
    __m256 samplesPerMs;
    __m256 writeNext;
    __m256 length;
    __m256i readEnd;
    const float* line;
    float* outputs;
};

// Four taps' neighbours, early values in the low half and late ones in the
// high half, from the 64-bit pairs (early, late) of each tap in order.
[[gnu::always_inline]] inline __m256 Sorted(__m256i pairs) noexcept
{
    return _mm256_permutevar8x32_ps(_mm256_castsi256_ps(pairs),
                                    _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
}

// e x (1 - a) + l x a in double for four taps, rounded to float, from
// their sorted neighbours and fractions.
[[gnu::always_inline]] inline __m128 Interpolated(__m256 sorted, __m128 a) noexcept
{
    const __m256d ad = _mm256_cvtps_pd(a);
    return _mm256_cvtpd_ps(
        _mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(sorted)),
                                    _mm256_sub_pd(_mm256_set1_pd(1.0), ad)),
                      _mm256_mul_pd(_mm256_cvtps_pd(High(sorted)), ad)));
}

// s plus the eight taps' terms in lane order, as AddFeedback adds them; a
// lane set in `silent` (its FEED_BACK is 0) adds nothing.
[[gnu::always_inline]] inline float AddTerms(float s, const double* terms, int silent) noexcept
{
    if (silent == 0) [[likely]] {
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j)
            s = static_cast<float>(static_cast<double>(s) + terms[j]);
        return s;
    }
    for (int j = 0; j < 8; ++j)
        if (((silent >> j) & 1) == 0)
            s = static_cast<float>(static_cast<double>(s) + terms[j]);
    return s;
}

// s plus the feedback of the eight linear taps of groups `a` and `b`, from
// tap k.
[[gnu::always_inline]] inline float EightTaps(const Delay& d, const PairLanes& lanes,
                                              const LinearTapGroup& a, const LinearTapGroup& b,
                                              int k, float s) noexcept
{
    const __m256 zero = _mm256_setzero_ps();
    // Clamped as ClampTimeMs and ClampFeedbackPercent do: max passes its
    // second operand where the first is not a number.
    const __m256 time = Join(EvaluateGroupPort(a.time), EvaluateGroupPort(b.time));
    const __m256 feedback = Join(EvaluateGroupPort(a.feedback), EvaluateGroupPort(b.feedback));
    const __m256 t = _mm256_min_ps(lanes.maxTime, _mm256_max_ps(time, _mm256_set1_ps(0.1f)));
    const __m256 f = _mm256_min_ps(_mm256_set1_ps(99.9f),
                                   _mm256_max_ps(feedback, _mm256_set1_ps(-99.9f)));
    __m256 pos = _mm256_sub_ps(lanes.writeNext, _mm256_mul_ps(t, lanes.samplesPerMs));
    pos = _mm256_blendv_ps(pos, _mm256_add_ps(pos, lanes.length),
                           _mm256_cmp_ps(pos, zero, _CMP_NGE_UQ));
    const __m256i i = _mm256_cvttps_epi32(pos);
    const __m256 frac = _mm256_sub_ps(pos, _mm256_cvtepi32_ps(i));
    const __m256i inside = _mm256_and_si256(
        _mm256_cmpgt_epi32(i, _mm256_set1_epi32(-1)),
        _mm256_cmpgt_epi32(lanes.readEnd, _mm256_add_epi32(i, _mm256_set1_epi32(1))));
    __m256 sortedA;
    __m256 sortedB;
    if (_mm256_movemask_ps(_mm256_castsi256_ps(inside)) == 0xff) [[likely]] {
        // Each tap's two neighbours as one 64-bit element.
        const auto* const pairs = reinterpret_cast<const long long*>(lanes.line);
        sortedA = Sorted(_mm256_i32gather_epi64(pairs, _mm256_castsi256_si128(i), 4));
        sortedB = Sorted(_mm256_i32gather_epi64(pairs, _mm256_extracti128_si256(i, 1), 4));
    } else {
        alignas(32) int index[8];
        alignas(16) float early[8];
        alignas(16) float late[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(index), i);
        d.ReadNeighbours(index, early, late);
        d.ReadNeighbours(index + 4, early + 4, late + 4);
        sortedA = Join(_mm_load_ps(early), _mm_load_ps(late));
        sortedB = Join(_mm_load_ps(early + 4), _mm_load_ps(late + 4));
    }
    const __m256 output = Join(Interpolated(sortedA, _mm256_castps256_ps128(frac)),
                               Interpolated(sortedB, High(frac)));
    _mm256_storeu_ps(lanes.outputs + k, output);

    // AddFeedback's terms, product in single precision, scaling in double.
    const __m256 product = _mm256_mul_ps(output, f);
    const __m256d hundredth = _mm256_set1_pd(0.01);
    alignas(32) double terms[8];
    _mm256_store_pd(terms,
                    _mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(product)), hundredth));
    _mm256_store_pd(terms + 4, _mm256_mul_pd(_mm256_cvtps_pd(High(product)), hundredth));
    return AddTerms(s, terms, _mm256_movemask_ps(_mm256_cmp_ps(f, zero, _CMP_EQ_OQ)));
}

} // namespace

float Delay::LinearTapPairsWide(float s) noexcept
{
    const PairLanes lanes(*this);
    const LinearTapGroup* const groups = linearGroups.get();
    int k = constTapEnd;
    for (int g = 0; g + 2 <= linearGroupCount; g += 2, k += 2 * StepGroup::kLanes)
        s = EightTaps(*this, lanes, groups[g], groups[g + 1], k, s);
    return s;
}

} // namespace DSP_OBJECTS
