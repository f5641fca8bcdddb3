#pragma once
// The record of one group step (StepGroups.h): the four objects' bodies,
// their per-sample state side by side, their output cells, and each port
// of the four in the form that reads fastest.
// A port that is its base alone in all four lanes is a constant; one that
// is a single one-slot term and the base in all four is read with one
// multiplication and one addition of four lanes, its four cells loaded at
// once where they are one cell or four in a row; any other is evaluated
// lane by lane. Each form does EvaluatePort's arithmetic in its order, so
// every lane gets the value the step alone would read.

#include "PortEvaluation.h"

#include <cstdint>
#include <xmmintrin.h>

struct GroupPort {
    // kOneTermShared: the four terms read one cell; kOneTermRun: four
    // cells in a row, source[0] the first.
    enum class Kind : int { kConstant, kOneTerm, kOneTermShared, kOneTermRun, kGeneral };
    Kind kind = Kind::kGeneral;
    // kConstant and kOneTerm...: the bases.
    alignas(16) float base[4] = {};
    // kOneTerm...: the terms' gains and cells.
    alignas(16) float gain[4] = {};
    const float* source[4] = {};
    // kGeneral: each lane's first term of this port.
    const PortTerm* first[4] = {};
    // Port 0 of a chain step (StepGroups.h): the lanes (bit k for lane k)
    // whose port is one term of gain 1 on a base of +0 reading the output
    // of the step just before, within the run, which still holds it.
    int linked = 0;
};

struct StepGroup {
    static constexpr int kLanes = 4;
    static constexpr int kMaxPorts = 3;
    void* bodies[kLanes] = {};
    float* outputs[kLanes] = {};
    // outputs[0] when the four cells lie in a row, else null.
    float* outputRun = nullptr;
    GroupPort ports[kMaxPorts];
    // The four objects' state that changes or is read every sample, one
    // row of four lanes per field (the class names the rows), taken over
    // from their bodies when the group is formed: from then on only the
    // group runs them, and each field loads and stores as one vector.
    static constexpr int kMaxStateRows = 8;
    alignas(16) float state[kMaxStateRows][kLanes] = {};
    alignas(16) std::uint32_t masks[kLanes] = {};
    // In the first group of a run (groups of one routine whose steps follow
    // one another in the program, their records in a row, none reading an
    // output of a group before it in the run; chain steps whose ports after
    // port 0 read no output of the run): how many groups the run holds, run
    // in one call, several side by side where that pays. 1 elsewhere.
    int run = 1;
};

namespace group_detail {

// cell x gain + base, as EvaluatePort sums a port of one term.
[[gnu::always_inline]] inline __m128 OneTerm(const GroupPort& p, __m128 cells) noexcept
{
    return _mm_add_ps(_mm_mul_ps(cells, _mm_load_ps(p.gain)), _mm_load_ps(p.base));
}

} // namespace group_detail

// The four lanes' values of a port.
[[gnu::always_inline]] inline __m128 EvaluateGroupPort(const GroupPort& p) noexcept
{
    switch (p.kind) {
    case GroupPort::Kind::kConstant:
        return _mm_load_ps(p.base);
    case GroupPort::Kind::kOneTerm:
        return group_detail::OneTerm(
            p, _mm_setr_ps(*p.source[0], *p.source[1], *p.source[2], *p.source[3]));
    case GroupPort::Kind::kOneTermShared:
        return group_detail::OneTerm(p, _mm_set1_ps(*p.source[0]));
    case GroupPort::Kind::kOneTermRun:
        return group_detail::OneTerm(p, _mm_loadu_ps(p.source[0]));
    default: {
        const PortTerm* t0 = p.first[0];
        const PortTerm* t1 = p.first[1];
        const PortTerm* t2 = p.first[2];
        const PortTerm* t3 = p.first[3];
        const float v0 = EvaluatePort(t0);
        const float v1 = EvaluatePort(t1);
        const float v2 = EvaluatePort(t2);
        const float v3 = EvaluatePort(t3);
        return _mm_setr_ps(v0, v1, v2, v3);
    }
    }
}

// Writes four lanes to the group's output cells.
[[gnu::always_inline]] inline void ScatterOutputs(const StepGroup& g, __m128 values) noexcept
{
    if (g.outputRun != nullptr) {
        _mm_storeu_ps(g.outputRun, values);
        return;
    }
    alignas(16) float v[4];
    _mm_store_ps(v, values);
    for (int k = 0; k < StepGroup::kLanes; ++k)
        *g.outputs[k] = v[k];
}
