#include "SinglePrecisionSine.h"

#include <cmath>

namespace float_sine {

// Extended precision carries 64 bits, twenty more than the fast path's
// error: enough to settle the arguments whose sine lies near a midpoint
// between floats, and its own reduction serves the arguments beyond the
// fast path.
float SineSlow(float x) noexcept
{
    return static_cast<float>(std::sin(static_cast<long double>(x)));
}

} // namespace float_sine
