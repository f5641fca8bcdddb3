#pragma once
// 16-byte-aligned float blocks for per-sample code, which reads them with
// four-wide vector loads.

#include <cstddef>

// `count` floats on a 16-byte boundary, uninitialised; null when the
// allocation fails. A count of 0 still gives a valid, empty block.
float* AllocAlignedFloats(std::size_t count) noexcept;
void FreeAlignedFloats(float* block) noexcept;

// Allocates `count` zeroed floats into *block; 0, or -1 after error 102.
int AllocZeroedFloats(float** block, std::size_t count);
