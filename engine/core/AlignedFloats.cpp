#include "AlignedFloats.h"

#include "EngineErrors.h"

#include <algorithm>
#include <new>

namespace {

constexpr std::align_val_t kAlignment{16};

// `count` values of T, at least one, or null when the allocation fails or
// its size in bytes is beyond reach.
template <typename T>
T* AllocAligned(std::size_t count) noexcept
{
    const std::size_t n = std::max<std::size_t>(count, 1);
    if (n > static_cast<std::size_t>(-1) / sizeof(T))
        return nullptr;
    return static_cast<T*>(::operator new[](n * sizeof(T), kAlignment, std::nothrow));
}

void FreeAligned(void* block) noexcept
{
    if (block != nullptr)
        ::operator delete[](block, kAlignment);
}

} // namespace

float* AllocAlignedFloats(std::size_t count) noexcept
{
    return AllocAligned<float>(count);
}

void FreeAlignedFloats(float* block) noexcept
{
    FreeAligned(block);
}

int* AllocAlignedInts(std::size_t count) noexcept
{
    return AllocAligned<int>(count);
}

void FreeAlignedInts(int* block) noexcept
{
    FreeAligned(block);
}

int AllocZeroedFloats(float** block, std::size_t count)
{
    float* p = AllocAlignedFloats(count);
    if (p == nullptr)
        return SetErrorMessage(kErrInternal);
    std::fill(p, p + count, 0.0f);
    *block = p;
    return 0;
}

int AllocZeroedFloats(AlignedFloatPtr& block, std::size_t count)
{
    float* p = nullptr;
    if (AllocZeroedFloats(&p, count) != 0)
        return -1;
    block.reset(p);
    return 0;
}
