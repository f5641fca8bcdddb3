#include "SinglePrecisionSine.h"

#include <cmath>

namespace float_sine {

// Extended precision carries 64 bits, eleven more than the fast path's
// doubles: enough to settle the few arguments whose sine lies within a
// few double units of a midpoint between floats, and its own reduction
// serves the arguments beyond the fast path.
float SineSlow(float x) noexcept
{
    return static_cast<float>(std::sin(static_cast<long double>(x)));
}

float CosineSlow(float x) noexcept
{
    return static_cast<float>(std::cos(static_cast<long double>(x)));
}

} // namespace float_sine
