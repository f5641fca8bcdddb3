#pragma once
// The interpreter's own numbering of the per-sample bodies. The codes of
// DSPOpcode.h lie far apart (0, 100010, 200010, 300010 and on, 900060 and
// on), so a switch over them tests ranges before it can jump; each step
// therefore carries, beside its code, the code's place in kRoutedCodes,
// and one jump through a table reaches any body.

#include "DSPOpcode.h"

#include <cstdint>
#include <iterator>

inline constexpr int kRoutedCodes[] = {
#define DORVE_OPCODE_ROUTE(name, code) name,
    DORVE_OPCODES(DORVE_OPCODE_ROUTE)
#undef DORVE_OPCODE_ROUTE
};

// A code no body answers to: the step is passed over.
inline constexpr std::uint32_t kRouteSkip = static_cast<std::uint32_t>(std::size(kRoutedCodes));

constexpr std::uint32_t RouteOf(int opcode) noexcept
{
    for (std::uint32_t route = 0; route < kRouteSkip; ++route)
        if (kRoutedCodes[route] == opcode)
            return route;
    return kRouteSkip;
}

// A step left zero, as a list's last step is made, ends the list.
static_assert(RouteOf(kOpEnd) == 0);

constexpr bool EachCodeRoutedOnce() noexcept
{
    for (std::uint32_t route = 0; route < kRouteSkip; ++route)
        if (RouteOf(kRoutedCodes[route]) != route)
            return false;
    return true;
}
static_assert(EachCodeRoutedOnce());
