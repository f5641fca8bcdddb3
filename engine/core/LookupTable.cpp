/*
 * Sizes the descriptor and allocates one float beyond its entries, so interpolation in the last
 * interval has a right-hand neighbour.
 */
#include "LookupTable.h"

#include "EngineErrors.h"

#include <new>

AlignedFloatPtr LookupTable::Allocate(int entries)
{
    n = entries;
    negN = -entries;
    nFloat = static_cast<float>(entries);
    AlignedFloatPtr block = AllocAlignedFloats(static_cast<std::size_t>(entries) + 1);
    if (block == nullptr) {
        SetErrorMessage(kErrInternal);
        throw std::bad_alloc();
    }
    data = block.get();
    return block;
}
