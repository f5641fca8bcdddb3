#pragma once
// 16-byte-aligned float and int blocks for per-sample code, which reads
// them with four-wide vector loads, and float blocks on a cache-line
// boundary for arrays that threads of a team share. A block comes owned, so
// that a processing body frees its arrays by their type, whole or
// half-built.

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
struct CacheLineFloatsDeleter {
    void operator()(float* block) const noexcept;
};
using CacheLineFloatPtr = std::unique_ptr<float[], CacheLineFloatsDeleter>;

// `count` floats on a 16-byte boundary, uninitialised; null when the
// allocation fails. A count of 0 still gives a valid, empty block.
AlignedFloatPtr AllocAlignedFloats(std::size_t count) noexcept;

// The same for ints.
AlignedIntPtr AllocAlignedInts(std::size_t count) noexcept;

// `count` zeroed floats into `block`; 0, or -1 after error 102.
int AllocZeroedFloats(AlignedFloatPtr& block, std::size_t count);

// `count` zeroed floats on a 64-byte (cache-line) boundary; null when the
// allocation fails. A count of 0 still gives a valid, empty block.
CacheLineFloatPtr AllocZeroedLines(std::size_t count) noexcept;
