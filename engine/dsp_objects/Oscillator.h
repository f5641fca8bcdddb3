#pragma once
// The oscillator's body and its three per-sample waveforms, run in place by
// the interpreter, and the group steps that run four oscillators of one
// waveform at once with the same arithmetic lane by lane. The phase is kept
// in cycles in [0, 1).

#include "engine/core/PortEvaluation.h"
#include "engine/core/SinglePrecisionSine.h"
#include "engine/core/StepGroup.h"

#include <cmath>
#include <cstdint>

namespace DSP_OBJECTS {

struct Oscillator {
    float phase;
    float samplePeriod;
    std::uint32_t syncMask;

    // The width of a ramp or sine wave, w = 1 - 0.01 PW in double, rounded
    // to float. Always inlined, as the files built for wider instruction
    // sets take it too.
    [[gnu::always_inline]] static float WidthOf(float pw) noexcept
    {
        return static_cast<float>(1.0 - 0.01 * static_cast<double>(pw));
    }

    // A width of 1 gives the plain waveform; so does one that is not a
    // number.
    static bool CountsAsFullWidth(float w) noexcept { return !(w < 1.0f) && !(w > 1.0f); }

    // The remainder modulo 4 keeps the wrap bounded however large the
    // phase; below 4 in magnitude it is the phase itself. A phase that is
    // no longer a finite number restarts at 0.
    static float Reduced(float p) noexcept { return std::isfinite(p) ? std::fmod(p, 4.0f) : 0.0f; }

    // Ports, read in the order co_Oscillator collects them: PITCH, PW.
    // Resets on a sync edge, advances by the PITCH port and wraps; returns
    // the shape value of the PW port through `pw`.
    [[gnu::always_inline]] float Advance(const PortTerm* inputs, std::uint32_t clickEdges,
                                         float& pw) noexcept
    {
        if ((syncMask & clickEdges) != 0)
            phase = 0.0f;
        const PortTerm* t = inputs;
        const float pitch = EvaluatePort(t);
        pw = EvaluatePort(t);
        float p = phase + pitch * samplePeriod;
        if (!(std::fabs(p) < 4.0f))
            p = Reduced(p);
        p += 4.0f;
        // Only a falling phase (a negative pitch) is still below 4 here.
        if (p < 4.0f) [[unlikely]]
            p += 4.0f;
        // p lies in [4, 8], where every subtraction of 1 is exact: taking
        // the whole part at once equals subtracting 1 until p is below 1.
        p -= static_cast<float>(static_cast<int>(p));
        phase = p;
        return p;
    }

    [[gnu::always_inline]] void Pulse(const PortTerm* inputs, std::uint32_t clickEdges,
                                      float* output) noexcept
    {
        float pw;
        const float p = Advance(inputs, clickEdges, pw);
        const float threshold = static_cast<float>(0.5 - 0.005 * pw);
        *output = p > threshold ? -1.0f : 1.0f;
    }

    [[gnu::always_inline]] void Ramp(const PortTerm* inputs, std::uint32_t clickEdges,
                                     float* output) noexcept
    {
        float pw;
        const float p = Advance(inputs, clickEdges, pw);
        const float w = WidthOf(pw);
        if (CountsAsFullWidth(w))
            *output = static_cast<float>(1.0 - 2.0 * p);
        else if (p > w)
            *output = -1.0f;
        else
            *output = static_cast<float>(1.0 - (2.0 * p) / w);
    }

    static constexpr double kPi = 3.14159265358979;

    [[gnu::always_inline]] void Sine(const PortTerm* inputs, std::uint32_t clickEdges,
                                     float* output) noexcept
    {
        float pw;
        const float p = Advance(inputs, clickEdges, pw);
        const float w = WidthOf(pw);
        const float twoPhase = 2.0f * p;
        if (CountsAsFullWidth(w))
            *output = float_sine::Sine(static_cast<float>(twoPhase * kPi));
        else if (p > w)
            *output = 0.0f;
        else
            *output = float_sine::Sine(static_cast<float>(twoPhase * kPi / w));
    }

    // Four steps of one waveform, none of which reads the output of one
    // before it in the group: their ports are read first, then the four
    // run side by side. The group's ports 0 and 1 are PITCH and PW, in the
    // order co_Oscillator collects them; its state rows are the phases and
    // sample periods, its masks the sync masks, taken from the bodies by
    // AdoptState when the group is formed. Where the PW port is a constant
    // in all four lanes, AdoptState also takes the widths (1 - 0.01 PW,
    // rounded to float, as each sample would take them) into a row of
    // their own, for the wide sine steps to read.
    enum StateRow : int { kPhaseRow, kPeriodRow, kWidthRow };
    static void AdoptState(StepGroup& group) noexcept;
    static void PulseGroup(StepGroup& group, std::uint32_t clickEdges) noexcept;
    static void RampGroup(StepGroup& group, std::uint32_t clickEdges) noexcept;
    static void SineGroup(StepGroup& group, std::uint32_t clickEdges) noexcept;

    // Runs of groups: `count` groups of one waveform whose steps follow one
    // another in the program, their records in a row from `groups`, none
    // reading an output of one before it (StepGroup::run). The sine's have
    // three forms: SineGroup for each (SSE2), SineGroupsWide (AVX2) and
    // SineGroupsAvx512; all give the same bits. SineGroups runs the widest
    // the processor has, chosen when the engine loads.
    static void PulseGroups(StepGroup* groups, int count, std::uint32_t clickEdges) noexcept;
    static void RampGroups(StepGroup* groups, int count, std::uint32_t clickEdges) noexcept;
    using SineRun = void (*)(StepGroup* groups, int count, std::uint32_t clickEdges) noexcept;
    static const SineRun kSineGroups;
    static void SineGroups(StepGroup* groups, int count, std::uint32_t clickEdges) noexcept;
    static void SineGroupsSse2(StepGroup* groups, int count, std::uint32_t clickEdges) noexcept;
    static void SineGroupsWide(StepGroup* groups, int count, std::uint32_t clickEdges) noexcept;
    static void SineGroupsAvx512(StepGroup* groups, int count, std::uint32_t clickEdges) noexcept;

    // The phases of the lanes set in `lanes` (bits 0 to 3) passed through
    // Reduced: the rare far path of a group's phase update, out of line.
    static __m128 ReducedLanes(__m128 p, int lanes) noexcept;
    // A port read lane by lane (GroupPort::Kind::kGeneral), out of line:
    // the wide steps inline only the kinds read with a few instructions.
    static __m128 GeneralPortLanes(const GroupPort& port) noexcept;
};

} // namespace DSP_OBJECTS
