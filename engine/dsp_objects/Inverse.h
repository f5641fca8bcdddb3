#pragma once
// The inverse's body: the reciprocal of the input limited to [min, max],
// called by the interpreter, which stores the result in the output cell.

#include "engine/core/DSPEngine.h"

namespace DSP_OBJECTS {

struct Inverse {
    float max;
    float min;

    // One port: INPUT.
    float DoDSP(const PortTerm* inputs) const noexcept;
};

} // namespace DSP_OBJECTS
