#pragma once
// The scalar sine's table: for every step k of pi/64 from 0 to 8, k pi/64
// rounded to double (the entry's centre) and the Taylor series of
// the sine about that centre to the fifth power, its coefficients rounded
// to double. An argument x in reach of the table takes the entry of the
// step nearest to it; x minus the centre is exact and about pi/128 at most,
// and the series gives the sine directly: no quadrant, sign or further part
// of pi to apply. The compiler computes the coefficients in extended
// precision (SineTable.cpp).

#include <cstdint>

namespace float_sine::detail {

inline constexpr int kStepsPerPi = 64;
inline constexpr int kSeriesTerms = 6;
// The table serves arguments up to 8 (bits 0x41000000); the step an
// argument rounds to is then at most round(8 * 64 / pi) = 163.
inline constexpr std::uint32_t kTableLimitBits = 0x41000000u;
inline constexpr int kTableEntries = 164;

// A column per value, indexed by the step: one register holding the step
// addresses all seven values of an entry.
struct SineTable {
    alignas(64) double centre[kTableEntries];
    // sin(centre[k] + r) = sum of series[j][k] r^j for j = 0 .. 5, within
    // r^6 / 720.
    alignas(64) double series[kSeriesTerms][kTableEntries];
};

// Hidden, so that the inline sine addresses it relative to the code rather
// than through the global offset table.
[[gnu::visibility("hidden")]] extern const SineTable kSineTable;

} // namespace float_sine::detail
