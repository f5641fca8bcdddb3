#pragma once
// Constants repeated across the lanes of a register, one row per constant,
// for the kernels to read from memory: the arithmetic takes such a row as
// an operand, where a value put in every lane at run time costs an
// instruction or three of its own each time (a broadcast, with AVX).
// Tables built with it are defined out of line, so that the compiler
// cannot turn the loads back into broadcasts, and declared hidden, so that
// the engine reads them directly, not through the library's table of
// addresses (an instruction more per read).

#include <array>
#include <cstddef>

namespace simd {

template <typename T, std::size_t kLanes, std::size_t kRows>
using RepeatedRows = std::array<std::array<T, kLanes>, kRows>;

// Each of `values` kLanes times, in a row of its own.
template <std::size_t kLanes, typename T, std::size_t kRows>
constexpr RepeatedRows<T, kLanes, kRows> Repeat(const T (&values)[kRows]) noexcept
{
    RepeatedRows<T, kLanes, kRows> rows{};
    for (std::size_t i = 0; i < kRows; ++i)
        rows[i].fill(values[i]);
    return rows;
}

} // namespace simd
