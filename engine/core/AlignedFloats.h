#pragma once
// 16-byte-aligned float and int blocks for per-sample code, which reads
// them with four-wide vector loads. A block comes owned, so that a
// processing body frees its arrays by their type, whole or half-built.

#include <cstddef>
#include <memory>

struct AlignedFloatsDeleter {
    void operator()(float* block) const noexcept;
};
using AlignedFloatPtr = std::unique_ptr<float[], AlignedFloatsDeleter>;
struct AlignedIntsDeleter {
    void operator()(int* block) const noexcept;
};
using AlignedIntPtr = std::unique_ptr<int[], AlignedIntsDeleter>;

// `count` floats on a 16-byte boundary, uninitialised; null when the
// allocation fails. A count of 0 still gives a valid, empty block.
AlignedFloatPtr AllocAlignedFloats(std::size_t count) noexcept;

// The same for ints.
AlignedIntPtr AllocAlignedInts(std::size_t count) noexcept;

// `count` zeroed floats into `block`; 0, or -1 after error 102.
int AllocZeroedFloats(AlignedFloatPtr& block, std::size_t count);
