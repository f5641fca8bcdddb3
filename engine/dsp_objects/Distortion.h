#pragma once
// The distortion's body, run in place by the interpreter: the input times
// the gain, folded back into [-1, 1] by the push-back factor.

#include "engine/core/PortEvaluation.h"

#include <cmath>

namespace DSP_OBJECTS {

struct Distortion {
    float pushBack;

    // Folds of a product so large that its excess shrinks only by about 2
    // per fold would take hundreds of thousands of cycles with a push-back
    // close to 1; ordinary products need one or two.
    static constexpr int kMaxFoldCycles = 256;

    // Ports, read in the order co_Distortion collects them: INPUT, GAIN.
    [[gnu::always_inline]] void Process(const PortTerm* inputs, float* output) const noexcept
    {
        const PortTerm* t = inputs;
        const float input = EvaluatePort(t);
        const float gain = EvaluatePort(t);
        const float y = input * gain;
        *output = (y >= -1.0f && y <= 1.0f) ? y : Fold(y, pushBack);
    }

    // y lies outside [-1, 1] or is not a number. The result always lies in
    // [-1, 1] and is found in bounded time.
    static float Fold(float y, float k) noexcept
    {
        if (std::isnan(y))
            return 0.0f;
        if (k == 0.0f)
            return y > 1.0f ? 1.0f : -1.0f;
        if (!std::isfinite(y))
            return 0.0f;
        if (k == 1.0f)
            return Reflect(y);
        for (int cycle = 0; cycle < kMaxFoldCycles; ++cycle) {
            bool folded = false;
            if (y > 1.0f) {
                y = static_cast<float>(1.0 - (static_cast<double>(y) - 1.0) * k);
                folded = true;
            }
            if (y < -1.0f) {
                y = static_cast<float>(-1.0 - (static_cast<double>(y) + 1.0) * k);
                folded = true;
            }
            if (!folded)
                return y;
        }
        return y > 1.0f ? 1.0f : (y < -1.0f ? -1.0f : y);
    }

    // A push-back of 1 reflects at both bounds: a triangle of period 4. Every
    // step of the fold cycle is exact in double precision, so the closed
    // form gives the cycle's result without its y / 4 iterations.
    static float Reflect(float y) noexcept
    {
        double z = std::fmod(static_cast<double>(y) + 1.0, 4.0);
        if (z < 0.0)
            z += 4.0;
        return static_cast<float>(z <= 2.0 ? z - 1.0 : 3.0 - z);
    }
};

} // namespace DSP_OBJECTS
