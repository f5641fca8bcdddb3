#include "AlignedFloats.h"

#include "EngineErrors.h"

#include <algorithm>
#include <new>

namespace {
constexpr std::align_val_t kAlignment{16};
}

float* AllocAlignedFloats(std::size_t count) noexcept
{
    const std::size_t n = std::max<std::size_t>(count, 1);
    if (n > static_cast<std::size_t>(-1) / sizeof(float))
        return nullptr;
    return static_cast<float*>(::operator new[](n * sizeof(float), kAlignment, std::nothrow));
}

void FreeAlignedFloats(float* block) noexcept
{
    if (block != nullptr)
        ::operator delete[](block, kAlignment);
}

int* AllocAlignedInts(std::size_t count) noexcept
{
    const std::size_t n = std::max<std::size_t>(count, 1);
    if (n > static_cast<std::size_t>(-1) / sizeof(int))
        return nullptr;
    return static_cast<int*>(::operator new[](n * sizeof(int), kAlignment, std::nothrow));
}

void FreeAlignedInts(int* block) noexcept
{
    if (block != nullptr)
        ::operator delete[](block, kAlignment);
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
