#include "LookupTable.h"

#include "AlignedFloats.h"
#include "EngineErrors.h"

#include <new>

void LookupTable::Allocate(int entries)
{
    n = entries;
    negN = -entries;
    nFloat = static_cast<float>(entries);
    data = AllocAlignedFloats(static_cast<std::size_t>(entries) + 1);
    if (data == nullptr) {
        SetErrorMessage(kErrInternal);
        throw std::bad_alloc();
    }
}

void LookupTable::Free() noexcept
{
    FreeAlignedFloats(data);
    data = nullptr;
}
