#include "Inverse.h"

#include "engine/core/PortEvaluation.h"

#include <cmath>

namespace DSP_OBJECTS {

float Inverse::DoDSP(const PortTerm* inputs) const noexcept
{
    const PortTerm* t = inputs;
    const float x = EvaluatePort(t);
    // An input that is not a number gives the same as 0, as it has no
    // reciprocal to limit.
    if (x == 0.0f || std::isnan(x))
        return max;
    const float r = 1.0f / x;
    if (r > max)
        return max;
    if (r < min)
        return min;
    return r;
}

} // namespace DSP_OBJECTS
