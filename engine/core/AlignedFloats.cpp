/*
 * Allocates and frees float and int arrays on 16-byte or 64-byte boundaries without throwing. The
 * allocators share one template and return owning pointers whose deleters free with the alignment
 * the allocation used; the two must stay in step, since aligned new and delete need the same
 * value.
 */
#include "AlignedFloats.h"

#include "EngineErrors.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

constexpr std::align_val_t kAlignment{16};
constexpr std::align_val_t kLineAlignment{64};

// `count` values of T, at least one, on a kAlign boundary, or null when the
// allocation fails or its size in bytes is beyond reach.
template <typename T, std::align_val_t kAlign = kAlignment>
T* AllocAligned(std::size_t count) noexcept
{
    const std::size_t n = std::max<std::size_t>(count, 1);
    // Tested by division because the product itself could wrap: with 4-byte floats and a 64-bit
    // size, a count of 2^62 would multiply to 0 bytes.
    if (n > static_cast<std::size_t>(-1) / sizeof(T))
        return nullptr;
    return static_cast<T*>(::operator new[](n * sizeof(T), kAlign, std::nothrow));
}

template <std::align_val_t kAlign = kAlignment>
void FreeAligned(void* block) noexcept
{
    if (block != nullptr)
        ::operator delete[](block, kAlign);
}

} // namespace

void AlignedFloatsDeleter::operator()(float* block) const noexcept
{
    FreeAligned(block);
}

void AlignedIntsDeleter::operator()(int* block) const noexcept
{
    FreeAligned(block);
}

void CacheLineFloatsDeleter::operator()(float* block) const noexcept
{
    FreeAligned<kLineAlignment>(block);
}

AlignedFloatPtr AllocAlignedFloats(std::size_t count) noexcept
{
    return AlignedFloatPtr(AllocAligned<float>(count));
}

AlignedIntPtr AllocAlignedInts(std::size_t count) noexcept
{
    return AlignedIntPtr(AllocAligned<int>(count));
}

int AllocZeroedFloats(AlignedFloatPtr& block, std::size_t count)
{
    AlignedFloatPtr zeroed = AllocAlignedFloats(count);
    if (zeroed == nullptr)
        return SetErrorMessage(kErrInternal);
    std::fill(zeroed.get(), zeroed.get() + count, 0.0f);
    // Replaced only after the new array is filled, so a failed allocation leaves the caller's old
    // block untouched.
    block = std::move(zeroed);
    return 0;
}

CacheLineFloatPtr AllocZeroedLines(std::size_t count) noexcept
{
    CacheLineFloatPtr block(AllocAligned<float, kLineAlignment>(count));
    if (block != nullptr)
        std::fill(block.get(), block.get() + count, 0.0f);
    return block;
}
