#pragma once
// The AM matrix's body: every carrier combined with every modulator by the
// modulator's mode. The interpreter calls one of the three DoDSP variants
// per sample on the audio thread; they give the same results.

#include "engine/core/AlignedFloats.h"
#include "engine/core/DSPEngine.h"

#include <memory>

namespace DSP_OBJECTS {

struct AM_Matrix {
    int carrierCount = 0;
    int modulatorCount = 0;
    // One mode per modulator, in modulator order.
    std::unique_ptr<int[]> modes;
    // 16-byte aligned: the carrier inputs of the current sample, padded
    // with zeros to a multiple of four, then the modulator inputs.
    AlignedFloatPtr workArea;
    float* modulatorValues = nullptr;
    // Carrier 0's output cell, on a multiple of four cells; the other
    // carriers' cells follow it.
    float* outputs = nullptr;

    // The three bodies read their ports in the order co_AM_Matrix collects
    // them: every carrier's INPUT, then every modulator's INPUT, each in
    // append order.
    // All modes 0, nine carriers or more.
    void DoDSP(const PortTerm* inputs) noexcept;
    // All modes 0, at most eight carriers.
    void DoDSP1(const PortTerm* inputs) noexcept;
    // At least one modulator in another mode.
    void DoDSP2(const PortTerm* inputs) noexcept;
};

} // namespace DSP_OBJECTS
