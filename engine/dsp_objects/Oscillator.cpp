/*
 * Runs oscillators four at a time in SSE2 registers. AdoptState copies the bodies' values into a
 * group's rows; each group step then has AdvanceGroup give the phases and PW values, computes its
 * waveform in all lanes and scatters the four outputs. Lanes that need different formulas are
 * settled by masks rather than branches. The arithmetic the scalar bodies do in double is done
 * here in two halves of doubles and rounded to float at the same points, which keeps the results
 * equal. Sine runs go through a function pointer to the form that suits the processor.
 */
#include "Oscillator.h"

#include "OscillatorLanes.h"
#include "engine/simd/Lanes128.h"
#include "engine/simd/ProcessorFeatures.h"

#include <emmintrin.h>

namespace DSP_OBJECTS {
namespace {

// Four floats as two pairs of doubles, and back.
struct Wide {
    __m128d low;
    __m128d high;
};

inline Wide Widen(__m128 x) noexcept
{
    // The conversion reads only the two lowest floats, so the upper two are moved down for the
    // second half.
    return {_mm_cvtps_pd(x), _mm_cvtps_pd(_mm_movehl_ps(x, x))};
}

inline __m128 Narrow(Wide x) noexcept
{
    return _mm_movelh_ps(_mm_cvtpd_ps(x.low), _mm_cvtpd_ps(x.high));
}

template <typename Operation>
inline Wide Each(Wide x, Operation op) noexcept
{
    return {op(x.low), op(x.high)};
}

// w = 1 - 0.01 PW in double, rounded to float.
inline __m128 Width(__m128 pw) noexcept
{
    return Narrow(Each(Widen(pw), [](__m128d v) {
        return _mm_sub_pd(_mm_set1_pd(1.0), _mm_mul_pd(_mm_set1_pd(0.01), v));
    }));
}

// Lanes whose width counts as 1 (also a width that is not a number).
inline __m128 FullWidth(__m128 w) noexcept
{
    // Both comparisons are false for 1 and for NaN, so inverting their union marks exactly those
    // lanes. A plain test for equality would miss NaN.
    const __m128 one = _mm_set1_ps(1.0f);
    return _mm_xor_ps(_mm_or_ps(_mm_cmplt_ps(w, one), _mm_cmpgt_ps(w, one)),
                      _mm_castsi128_ps(_mm_set1_epi32(-1)));
}

} // namespace

using oscillator_lanes::Advanced;
using oscillator_lanes::AdvanceGroup;

__m128 Oscillator::ReducedLanes(__m128 p, int lanes) noexcept
{
    alignas(16) float reduced[4];
    _mm_store_ps(reduced, p);
    // Lanes whose bit is clear keep their value. With lanes = 5, lanes 0 and 2 are reduced: 9.5
    // becomes 1.5, and an infinity becomes 0.
    for (int k = 0; k < 4; ++k)
        if ((lanes >> k) & 1)
            reduced[k] = Reduced(reduced[k]);
    return _mm_load_ps(reduced);
}

__m128 Oscillator::GeneralPortLanes(const GroupPort& port) noexcept
{
    return EvaluateGroupPort(port);
}

void Oscillator::AdoptState(StepGroup& group) noexcept
{
    for (int k = 0; k < StepGroup::kLanes; ++k) {
        // The cast is unchecked: all four bodies must be Oscillators. Their values are copied, so
        // a later change to a body does not reach the rows.
        const Oscillator& o = *static_cast<const Oscillator*>(group.bodies[k]);
        group.state[kPhaseRow][k] = o.phase;
        group.state[kPeriodRow][k] = o.samplePeriod;
        group.masks[k] = o.syncMask;
    }
    // For any other kind of PW port the width row is left as it was and must not be read.
    if (group.ports[1].kind == GroupPort::Kind::kConstant)
        for (int k = 0; k < StepGroup::kLanes; ++k)
            group.state[kWidthRow][k] = WidthOf(group.ports[1].base[k]);
}

void Oscillator::PulseGroup(StepGroup& group, std::uint32_t clickEdges) noexcept
{
    const Advanced a = AdvanceGroup(group, clickEdges);
    // PW 50 gives a threshold of 0.25: the output is 1 up to and including that phase and -1 after
    // it. A threshold that is NaN compares false and gives 1.
    const __m128 threshold = Narrow(Each(Widen(a.pw), [](__m128d v) {
        return _mm_sub_pd(_mm_set1_pd(0.5), _mm_mul_pd(_mm_set1_pd(0.005), v));
    }));
    ScatterOutputs(group, simd::Select(_mm_cmpgt_ps(a.phase, threshold), _mm_set1_ps(-1.0f),
                                       _mm_set1_ps(1.0f)));
}

void Oscillator::RampGroup(StepGroup& group, std::uint32_t clickEdges) noexcept
{
    const Advanced a = AdvanceGroup(group, clickEdges);
    const __m128 w = Width(a.pw);
    const Wide twoPhase = Each(Widen(a.phase),
                               [](__m128d p) { return _mm_mul_pd(_mm_set1_pd(2.0), p); });
    const __m128 plain = Narrow(
        Each(twoPhase, [](__m128d v) { return _mm_sub_pd(_mm_set1_pd(1.0), v); }));
    const Wide wide = Widen(w);
    // Computed for every lane, also where the width is NaN; the last Select puts the plain ramp
    // there. With w = 0.5, phase 0.25 gives 1 - 0.5 / 0.5 = 0, and phases above 0.5 rest at -1.
    const __m128 narrowed = Narrow(
        {_mm_sub_pd(_mm_set1_pd(1.0), _mm_div_pd(twoPhase.low, wide.low)),
         _mm_sub_pd(_mm_set1_pd(1.0), _mm_div_pd(twoPhase.high, wide.high))});
    const __m128 shaped = simd::Select(_mm_cmpgt_ps(a.phase, w), _mm_set1_ps(-1.0f), narrowed);
    ScatterOutputs(group, simd::Select(FullWidth(w), plain, shaped));
}

void Oscillator::SineGroup(StepGroup& group, std::uint32_t clickEdges) noexcept
{
    const Advanced a = AdvanceGroup(group, clickEdges);
    const __m128 w = Width(a.pw);
    const __m128 full = FullWidth(w);
    const Wide angle = Each(Widen(_mm_mul_ps(_mm_set1_ps(2.0f), a.phase)),
                            [](__m128d v) { return _mm_mul_pd(v, _mm_set1_pd(kPi)); });
    // The usual case, every width 1, needs no division.
    if (_mm_movemask_ps(full) == 0xf) {
        ScatterOutputs(group, float_sine::Sine4(Narrow(angle)));
        return;
    }
    const Wide wide = Widen(w);
    // Divides the angle while it is still in double, so it is rounded to float once, as in Sine.
    // Phase 0.25 with w = 0.5 gives pi, the middle of the squeezed cycle.
    const __m128 squeezed = Narrow(
        {_mm_div_pd(angle.low, wide.low), _mm_div_pd(angle.high, wide.high)});
    const __m128 sine = float_sine::Sine4(simd::Select(full, Narrow(angle), squeezed));
    // Lanes past their width are silent: clearing their bits makes the output +0.
    const __m128 resting = _mm_andnot_ps(full, _mm_cmpgt_ps(a.phase, w));
    ScatterOutputs(group, _mm_andnot_ps(resting, sine));
}

void Oscillator::PulseGroups(StepGroup* groups, int count, std::uint32_t clickEdges) noexcept
{
    for (int g = 0; g < count; ++g)
        PulseGroup(groups[g], clickEdges);
}

void Oscillator::RampGroups(StepGroup* groups, int count, std::uint32_t clickEdges) noexcept
{
    for (int g = 0; g < count; ++g)
        RampGroup(groups[g], clickEdges);
}

void Oscillator::SineGroupsSse2(StepGroup* groups, int count, std::uint32_t clickEdges) noexcept
{
    for (int g = 0; g < count; ++g)
        SineGroup(groups[g], clickEdges);
}

// AVX-512 is asked for first, since a processor that has it also has AVX2 and would otherwise get
// the narrower form.
const Oscillator::SineRun Oscillator::kSineGroups = simd::HasAvx512() ? SineGroupsAvx512
                                                    : simd::HasAvx2() ? SineGroupsWide
                                                                      : SineGroupsSse2;

void Oscillator::SineGroups(StepGroup* groups, int count, std::uint32_t clickEdges) noexcept
{
    kSineGroups(groups, count, clickEdges);
}

} // namespace DSP_OBJECTS
