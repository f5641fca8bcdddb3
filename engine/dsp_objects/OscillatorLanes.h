#pragma once
// The phase update of a group of four oscillators, shared by the group
// routines of Oscillator.cpp and by their AVX2 forms: always inlined, so
// each file runs it with its own instruction set (no out-of-line copy
// built for AVX2 can stand in for the other's).

#include "Oscillator.h"

#include <emmintrin.h>

namespace DSP_OBJECTS::oscillator_lanes {

// What Advance gives each of the four oscillators: their ports are read
// first (no step of the group reads another's output of this sample), then
// the phases reset, advance and wrap lane by lane with Advance's
// arithmetic.
struct Advanced {
    __m128 phase;
    __m128 pw;
};

[[gnu::always_inline]] inline Advanced AdvanceGroup(StepGroup& g, std::uint32_t clickEdges) noexcept
{
    const __m128 pitch = EvaluateGroupPort(g.ports[0]);
    const __m128 pw = EvaluateGroupPort(g.ports[1]);
    const __m128i sync = _mm_and_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(g.masks)),
                                       _mm_set1_epi32(static_cast<int>(clickEdges)));
    const __m128 kept = _mm_castsi128_ps(_mm_cmpeq_epi32(sync, _mm_setzero_si128()));
    float* const phases = g.state[Oscillator::kPhaseRow];
    const __m128 phase = _mm_and_ps(kept, _mm_load_ps(phases));
    const __m128 period = _mm_load_ps(g.state[Oscillator::kPeriodRow]);
    const __m128 four = _mm_set1_ps(4.0f);
    __m128 p = _mm_add_ps(phase, _mm_mul_ps(pitch, period));
    const __m128 magnitude = _mm_and_ps(p, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
    // Also the lanes that are not a number.
    const int far = _mm_movemask_ps(_mm_cmplt_ps(magnitude, four)) ^ 0xf;
    if (far != 0)
        p = Oscillator::ReducedLanes(p, far);
    p = _mm_add_ps(p, four);
    p = _mm_add_ps(p, _mm_and_ps(_mm_cmplt_ps(p, four), four));
    p = _mm_sub_ps(p, _mm_cvtepi32_ps(_mm_cvttps_epi32(p)));
    _mm_store_ps(phases, p);
    return {p, pw};
}

} // namespace DSP_OBJECTS::oscillator_lanes
