#pragma once
// The switch's body: the fade state shared by all elements and the rows of
// their inputs. DoDSP runs once per sample on the audio thread and writes
// every element's output.

#include "engine/core/AlignedFloats.h"
#include "engine/core/DSPEngine.h"
#include "engine/core/Smoother.h"

#include <cstdint>

namespace DSP_OBJECTS {

struct Switch {
    static constexpr int kLetters = 4;

    struct Channel {
        std::uint32_t mask = 0;
        // The port of element 0's input of this letter; the other elements'
        // ports follow it. Null when the letter has no trigger.
        const PortTerm* terms = nullptr;
        // This letter's input values of the current sample, one per element.
        float* row = nullptr;
    };

    // Glides the working coefficient toward the fade time's coefficient.
    Smoother coefficientSmoother;
    // Its state holds the first fade stage per letter; its coefficient is
    // the working coefficient, changed every sample.
    Smoother weightSmoother;
    int samplesPerMs = 0;
    int msCounter = 0;
    Channel channels[kLetters];
    float* targets = nullptr;
    float* weights = nullptr;
    float* normalisedWeights = nullptr;
    int elementCount = 0;
    // The letters' rows, then the targets, weights and normalised weights.
    AlignedFloatPtr values;
    float* outputs = nullptr;

    // Ports, in the order co_Switch collects them: DECAY_TIME, read here,
    // then for every letter that has a trigger, A to D, every element's
    // input of that letter in append order, read through that channel's
    // `terms`.
    void DoDSP(const PortTerm* inputs, std::uint32_t clickEdges) noexcept;
};

} // namespace DSP_OBJECTS
