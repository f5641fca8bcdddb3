// The sine oscillators' group steps with their double-precision arithmetic
// four lanes to one AVX2 register and the sine inlined, for a run of groups
// in one call: two groups at a time, eight lanes, then a last group alone.
// Built with AVX2 (engine/CMakeLists.txt) and entered only where the
// processor has it (float_sine::kWideLanes). Every lane's operations are
// SineGroup's, in its order, so the bits are the same.

#include "Oscillator.h"
#include "OscillatorLanes.h"
#include "engine/core/SinglePrecisionSineWide.h"

#include <immintrin.h>

namespace DSP_OBJECTS {
namespace {

using float_sine::wide::High;
using float_sine::wide::Join;
using float_sine::wide::Low;

// A port's four lanes, tested first for a constant: oscillators of fixed
// pitch and shape are common, and the test costs less than the switch.
[[gnu::always_inline]] inline __m128 PortLanes(const GroupPort& port) noexcept
{
    if (port.kind == GroupPort::Kind::kConstant)
        return _mm_load_ps(port.base);
    return EvaluateGroupPort(port);
}

// w = 1 - 0.01 PW in double, rounded to float.
[[gnu::always_inline]] inline __m128 Width(__m128 pw) noexcept
{
    return _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_set1_pd(1.0),
                                         _mm256_mul_pd(_mm256_set1_pd(0.01), _mm256_cvtps_pd(pw))));
}

// 2 p pi in double.
[[gnu::always_inline]] inline __m256d Angle(__m128 phase) noexcept
{
    return _mm256_mul_pd(_mm256_cvtps_pd(_mm_mul_ps(_mm_set1_ps(2.0f), phase)),
                         _mm256_set1_pd(Oscillator::kPi));
}

// The angle over the width, rounded to float.
[[gnu::always_inline]] inline __m128 Squeezed(__m256d angle, __m128 w) noexcept
{
    return _mm256_cvtpd_ps(_mm256_div_pd(angle, _mm256_cvtps_pd(w)));
}

// One group, as SineGroup runs it.
[[gnu::always_inline]] inline void SineGroupWide(StepGroup& group,
                                                 std::uint32_t clickEdges) noexcept
{
    const __m128 one = _mm_set1_ps(1.0f);
    const oscillator_lanes::Advanced a = oscillator_lanes::AdvanceGroup(group, clickEdges);
    const __m128 w = Width(a.pw);
    // Lanes whose width is not 1 (nor a NaN, which counts as 1).
    const __m128 shaped = _mm_or_ps(_mm_cmplt_ps(w, one), _mm_cmpgt_ps(w, one));
    const __m256d angle = Angle(a.phase);
    // The usual case, every width 1, needs no division.
    if (_mm_movemask_ps(shaped) == 0) {
        ScatterOutputs(group, float_sine::wide::Sine4(_mm256_cvtpd_ps(angle)));
        return;
    }
    const __m128 sine = float_sine::wide::Sine4(
        _mm_blendv_ps(_mm256_cvtpd_ps(angle), Squeezed(angle, w), shaped));
    const __m128 resting = _mm_and_ps(shaped, _mm_cmpgt_ps(a.phase, w));
    ScatterOutputs(group, _mm_andnot_ps(resting, sine));
}

// Two groups of a run, the second reading no output of the first: their
// ports read first, then eight lanes of AdvanceGroup's and SineGroup's
// arithmetic.
[[gnu::always_inline]] inline void SineGroupPair(StepGroup& a, StepGroup& b,
                                                 std::uint32_t clickEdges) noexcept
{
    const __m256 pitch = Join(PortLanes(a.ports[0]), PortLanes(b.ports[0]));
    const __m256 pw = Join(PortLanes(a.ports[1]), PortLanes(b.ports[1]));
    const __m256i masks = _mm256_setr_m128i(
        _mm_load_si128(reinterpret_cast<const __m128i*>(a.masks)),
        _mm_load_si128(reinterpret_cast<const __m128i*>(b.masks)));
    const __m256i sync = _mm256_and_si256(masks, _mm256_set1_epi32(static_cast<int>(clickEdges)));
    const __m256 kept = _mm256_castsi256_ps(_mm256_cmpeq_epi32(sync, _mm256_setzero_si256()));
    float* const phasesA = a.state[Oscillator::kPhaseRow];
    float* const phasesB = b.state[Oscillator::kPhaseRow];
    const __m256 phase = _mm256_and_ps(kept, Join(_mm_load_ps(phasesA), _mm_load_ps(phasesB)));
    const __m256 period = Join(_mm_load_ps(a.state[Oscillator::kPeriodRow]),
                               _mm_load_ps(b.state[Oscillator::kPeriodRow]));
    const __m256 four = _mm256_set1_ps(4.0f);
    __m256 p = _mm256_add_ps(phase, _mm256_mul_ps(pitch, period));
    const __m256 magnitude = _mm256_and_ps(p, _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff)));
    // Also the lanes that are not a number.
    const int far = _mm256_movemask_ps(_mm256_cmp_ps(magnitude, four, _CMP_LT_OS)) ^ 0xff;
    if (far != 0) {
        __m128 low = Low(p);
        __m128 high = High(p);
        if ((far & 0xf) != 0)
            low = Oscillator::ReducedLanes(low, far & 0xf);
        if ((far >> 4) != 0)
            high = Oscillator::ReducedLanes(high, far >> 4);
        p = Join(low, high);
    }
    p = _mm256_add_ps(p, four);
    p = _mm256_add_ps(p, _mm256_and_ps(_mm256_cmp_ps(p, four, _CMP_LT_OS), four));
    p = _mm256_sub_ps(p, _mm256_cvtepi32_ps(_mm256_cvttps_epi32(p)));
    _mm_store_ps(phasesA, Low(p));
    _mm_store_ps(phasesB, High(p));

    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 w = Join(Width(Low(pw)), Width(High(pw)));
    const __m256 shaped = _mm256_or_ps(_mm256_cmp_ps(w, one, _CMP_LT_OS),
                                       _mm256_cmp_ps(w, one, _CMP_GT_OS));
    const __m256d angleLow = Angle(Low(p));
    const __m256d angleHigh = Angle(High(p));
    const __m256 angle = Join(_mm256_cvtpd_ps(angleLow), _mm256_cvtpd_ps(angleHigh));
    __m256 sine;
    if (_mm256_movemask_ps(shaped) == 0) {
        sine = float_sine::wide::Sine8(angle);
    } else {
        const __m256 squeezed = Join(Squeezed(angleLow, Low(w)), Squeezed(angleHigh, High(w)));
        const __m256 resting = _mm256_and_ps(shaped, _mm256_cmp_ps(p, w, _CMP_GT_OS));
        sine = _mm256_andnot_ps(resting,
                                float_sine::wide::Sine8(_mm256_blendv_ps(angle, squeezed, shaped)));
    }
    ScatterOutputs(a, Low(sine));
    ScatterOutputs(b, High(sine));
}

} // namespace

void Oscillator::SineGroupsWide(StepGroup* groups, int count, std::uint32_t clickEdges) noexcept
{
    int g = 0;
    for (; g + 2 <= count; g += 2)
        SineGroupPair(groups[g], groups[g + 1], clickEdges);
    if (g < count)
        SineGroupWide(groups[g], clickEdges);
}

} // namespace DSP_OBJECTS
