#pragma once
// 16-byte-aligned float and int blocks for per-sample code, which reads
// them with four-wide vector loads.

#include <cstddef>
#include <memory>

// `count` floats on a 16-byte boundary, uninitialised; null when the
// allocation fails. A count of 0 still gives a valid, empty block.
float* AllocAlignedFloats(std::size_t count) noexcept;
void FreeAlignedFloats(float* block) noexcept;

// The same for ints.
int* AllocAlignedInts(std::size_t count) noexcept;
void FreeAlignedInts(int* block) noexcept;

// Allocates `count` zeroed floats into *block; 0, or -1 after error 102.
int AllocZeroedFloats(float** block, std::size_t count);

// Own a block from AllocAlignedFloats or AllocAlignedInts, so that a
// processing body frees its arrays by their type, whole or half-built.
struct AlignedFloatsDeleter {
    void operator()(float* block) const noexcept { FreeAlignedFloats(block); }
};
using AlignedFloatPtr = std::unique_ptr<float[], AlignedFloatsDeleter>;
struct AlignedIntsDeleter {
    void operator()(int* block) const noexcept { FreeAlignedInts(block); }
};
using AlignedIntPtr = std::unique_ptr<int[], AlignedIntsDeleter>;

// `count` zeroed floats into *block; 0, or -1 after error 102.
int AllocZeroedFloats(AlignedFloatPtr& block, std::size_t count);
