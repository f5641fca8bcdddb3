/*
 * Turns pointer position and button levels into one target per mapping, then glides each output
 * towards its target. Evaluate stores the targets and DoDSP loads them once per sample, so the two
 * can run on different threads. Accesses are atomic per element but relaxed, so a sample may mix
 * targets of two evaluations.
 */
#include "MouseMapper.h"

#include <atomic>
#include <cmath>

namespace {

void StoreTarget(float* targets, int i, float value) noexcept
{
    std::atomic_ref<float>(targets[i]).store(value, std::memory_order_relaxed);
}

float LoadTarget(float* targets, int i) noexcept
{
    return std::atomic_ref<float>(targets[i]).load(std::memory_order_relaxed);
}

// The smoothed outputs are flushed once every 31 samples.
constexpr int kFlushPeriod = 30;

} // namespace

void MouseMapper::Evaluate() noexcept
{
    const float l = leftLevel;
    const float r = rightLevel;
    for (int i = 0; i < count; ++i) {
        const MouseMapping& m = mappings[i];
        float target = 0.0f;
        switch (m.kind) {
        case MouseMapping::kLinear: {
            const float u = m.w2.axis != 0 ? y : x;
            target = (l * m.w3 + r * m.w4) + u;
            break;
        }
        case MouseMapping::kExponential: {
            const float u = m.w2.axis != 0 ? y : x;
            float v = (l * m.leftExponent + r * m.rightExponent) + u;
            if (m.direction == 1)
                v = 1.0f - v;
            const double base = m.w3;
            // Subtracting 1 makes v = 0 give exactly 0: with base 9 and w4 0.125, v = 0.5 gives
            // 0.25 and v = 1 gives 1.
            target = static_cast<float>((std::pow(base, static_cast<double>(v)) - 1.0) * m.w4);
            break;
        }
        case MouseMapping::kGaussian: {
            const float dx = x - m.w2.centerX;
            const float dy = y - m.w3;
            target = std::exp((0.0f - (dx * dx + dy * dy)) * m.w4);
            break;
        }
        case MouseMapping::kLeftButton:
            target = l;
            break;
        case MouseMapping::kRightButton:
            target = r;
            break;
        }
        StoreTarget(targets.get(), i, target);
    }
}

void MouseMapper::DoDSP(float* out) noexcept
{
    const float k = smoother.coefficient;
    float* s = smoother.state.get();
    float* const t = targets.get();
    for (int i = 0; i < count; ++i) {
        s[i] = s[i] + (LoadTarget(t, i) - s[i]) * k;
        // The second stage follows the first's new value: from rest with k = 0.5 and target 1, s
        // becomes 0.5 and out 0.25.
        out[i] = out[i] + (s[i] - out[i]) * k;
    }
    if (flushCounter == kFlushPeriod) {
        flushCounter = 0;
        const float threshold = smoother.flushThreshold;
        for (int i = 0; i < count; ++i) {
            // The output alone decides, but both stages are cleared, or the first would feed its
            // remainder back.
            if (std::fabs(out[i]) < threshold) {
                s[i] = 0.0f;
                out[i] = 0.0f;
            }
        }
    } else {
        ++flushCounter;
    }
}
