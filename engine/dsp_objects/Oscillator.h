#pragma once
// The oscillator's body and its three per-sample waveforms, run in place by
// the interpreter. The phase is kept in cycles in [0, 1).

#include "engine/core/PortEvaluation.h"

#include <cmath>
#include <cstdint>

namespace DSP_OBJECTS {

struct Oscillator {
    float phase;
    float samplePeriod;
    std::uint32_t syncMask;

    enum Waveform : int { kPulse = 0, kRamp = 1, kSine = 2 };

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
        // The remainder keeps the wrap bounded however large the phase (at
        // most eight subtractions from [4, 8]); a phase that is no longer a
        // finite number restarts at 0.
        if (!std::isfinite(p))
            p = 0.0f;
        p = std::fmod(p, 4.0f) + 4.0f;
        if (p < 4.0f)
            p += 4.0f;
        while (p >= 1.0f)
            p -= 1.0f;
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
        const float w = static_cast<float>(1.0 - 0.01 * pw);
        if (!(w != 1.0f))
            *output = static_cast<float>(1.0 - 2.0 * p);
        else if (p > w)
            *output = -1.0f;
        else
            *output = static_cast<float>(1.0 - (2.0 * p) / w);
    }

    [[gnu::always_inline]] void Sine(const PortTerm* inputs, std::uint32_t clickEdges,
                                     float* output) noexcept
    {
        constexpr double kPi = 3.14159265358979;
        float pw;
        const float p = Advance(inputs, clickEdges, pw);
        const float w = static_cast<float>(1.0 - 0.01 * pw);
        const float twoPhase = 2.0f * p;
        if (!(w != 1.0f))
            *output = std::sin(static_cast<float>(twoPhase * kPi));
        else if (p > w)
            *output = 0.0f;
        else
            *output = std::sin(static_cast<float>(twoPhase * kPi / w));
    }
};

} // namespace DSP_OBJECTS
