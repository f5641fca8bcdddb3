#include "Switch.h"

#include "engine/core/PortEvaluation.h"

#include <cmath>
#include <xmmintrin.h>

namespace DSP_OBJECTS {

namespace {

constexpr float kMinDecayMs = 0.1f;
constexpr float kMaxDecayMs = 4000.0f;

float LimitDecayMs(float ms)
{
    if (std::isnan(ms))
        return kMaxDecayMs;
    if (ms > kMaxDecayMs)
        return kMaxDecayMs;
    return ms < kMinDecayMs ? kMinDecayMs : ms;
}

} // namespace

void Switch::DoDSP(const PortTerm* inputs, std::uint32_t clickEdges) noexcept
{
    // The fade time is read once per millisecond. Below 1000 Hz there is no
    // whole sample per millisecond: it is never read and the counter stays.
    if (samplesPerMs > 0) {
        if (msCounter + 1 == samplesPerMs) {
            msCounter = 0;
            const PortTerm* t = inputs;
            weightSmoother.SetTime(LimitDecayMs(EvaluatePort(t)) * 0.001f);
        } else {
            ++msCounter;
        }
    }

    const float ca = coefficientSmoother.coefficient;
    float& a = coefficientSmoother.state[0];
    a = a + (weightSmoother.timedCoefficient - a) * ca;
    float& cw = weightSmoother.coefficient;
    cw = cw + (a - cw) * ca;

    for (int k = 0; k < kLetters; ++k) {
        if ((channels[k].mask & clickEdges) != 0) {
            for (int i = 0; i < kLetters; ++i)
                targets[i] = 0.0f;
            targets[k] = 1.0f;
            break;
        }
    }

    float* stage = weightSmoother.state.get();
    for (int k = 0; k < kLetters; ++k) {
        stage[k] = stage[k] + (targets[k] - stage[k]) * cw;
        weights[k] = weights[k] + (stage[k] - weights[k]) * cw;
    }
    const float inverseSum = 1.0f / (((weights[0] + weights[1]) + weights[2]) + weights[3]);
    for (int k = 0; k < kLetters; ++k)
        normalisedWeights[k] = weights[k] * inverseSum;

    for (const Channel& channel : channels) {
        if (channel.row == nullptr)
            continue;
        const PortTerm* t = channel.terms;
        for (int j = 0; j < elementCount; ++j)
            channel.row[j] = EvaluatePort(t);
    }

    // Whole groups of four elements are mixed in registers and stored
    // aligned; the outputs after the last element belong to other objects,
    // so the tail is written one element at a time.
    const int n = elementCount;
    int j = 0;
    for (; j + 4 <= n; j += 4) {
        __m128 mix = _mm_setzero_ps();
        bool first = true;
        for (int k = 0; k < kLetters; ++k) {
            if (channels[k].row == nullptr)
                continue;
            const __m128 term = _mm_mul_ps(_mm_load_ps(channels[k].row + j),
                                           _mm_set1_ps(normalisedWeights[k]));
            mix = first ? term : _mm_add_ps(mix, term);
            first = false;
        }
        _mm_store_ps(outputs + j, mix);
    }
    for (; j < n; ++j) {
        float mix = 0.0f;
        bool first = true;
        for (int k = 0; k < kLetters; ++k) {
            if (channels[k].row == nullptr)
                continue;
            const float term = channels[k].row[j] * normalisedWeights[k];
            mix = first ? term : mix + term;
            first = false;
        }
        outputs[j] = mix;
    }
}

} // namespace DSP_OBJECTS
