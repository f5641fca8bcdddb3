#include "GuardedTable.h"

#include <algorithm>
#include <cstddef>

namespace DSP_OBJECTS {

AlignedFloatPtr MakeGuardedTable(const float* values, int count) noexcept
{
    const std::size_t n = static_cast<std::size_t>(count);
    AlignedFloatPtr table = AllocAlignedFloats(n + 16);
    if (table == nullptr)
        return nullptr;
    std::copy(values + (n - 8), values + n, table.get());
    std::copy(values, values + n, table.get() + 8);
    std::copy(values, values + 8, table.get() + n + 8);
    return table;
}

float WrapOutside(float x, float length) noexcept
{
    // A speed or position that is no longer a number, or infinite, has no
    // place in the table; the reader starts again from the beginning.
    if (!std::isfinite(x))
        return 0.0f;
    // Both subtraction (x below twice the length) and remainder are exact,
    // so the fast and the slow way agree.
    if (x >= length)
        return x < 2.0f * length ? x - length : std::fmod(x, length);
    const float r = (x >= -length ? x : std::fmod(x, length)) + length;
    // A tiny negative x rounds up to the length itself: that is position 0.
    return r < length ? r : 0.0f;
}

} // namespace DSP_OBJECTS
