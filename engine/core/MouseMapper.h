#pragma once
// The mouse block of the run object. The mouse exports store the pointer
// and button state on the user-interface thread and recompute one target
// per mapping entry; the audio thread smooths every target into its mouse
// output slot once per sample. The targets are the only words both threads
// touch: each is written and read whole, as a relaxed atomic, so no lock is
// needed and a sample may see a mix of old and new targets.

#include "AlignedFloats.h"
#include "Smoother.h"

#include <cstdint>
#include <memory>

struct MouseMapping {
    enum Kind : int {
        kLinear = 0,
        kExponential = 1,
        kGaussian = 2,
        kLeftButton = 3,
        kRightButton = 4
    };

    int kind = kLinear;
    // Linear and exponential: the axis (0 x, other y). Gaussian: centreX.
    union {
        int axis;
        float centerX;
    } w2{0};
    // Linear: leftOffset. Exponential: base. Gaussian: centreY.
    float w3 = 0.0f;
    // Linear: rightOffset. Exponential: scale. Gaussian: sharpness.
    float w4 = 0.0f;
    float leftExponent = 0.0f;
    float rightExponent = 0.0f;
    int direction = 1;
};

class MouseMapper {
public:
    Smoother smoother;
    float x = 0.0f;
    float y = 0.0f;
    float leftLevel = 0.0f;
    float rightLevel = 0.0f;
    AlignedFloatPtr targets; // written by Evaluate, read by DoDSP
    std::unique_ptr<MouseMapping[]> mappings;
    int count = 0;
    std::uint32_t leftMask = 0;
    std::uint32_t rightMask = 0;
    int flushCounter = 0;

    // Recomputes every target from the pointer and the button levels.
    void Evaluate() noexcept;
    // Smooths every target into the mouse output slots starting at `out`.
    void DoDSP(float* out) noexcept;
};
