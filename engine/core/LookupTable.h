#pragma once
// A sampled function read per sample with linear interpolation between
// entries. Readers copy the whole descriptor into their own body during a
// build pass; the data stays owned by the run object.

#include "AlignedFloats.h"

struct LookupTable {
    float scale = 0.0f; // entries per unit of the function's argument
    int n = 0;          // entries used; data holds n + 1 floats
    int negN = 0;
    float nFloat = 0.0f;
    float* data = nullptr; // 16-byte aligned; entry 0 is 1.0, entry n is 0.0

    // Sets the sizes and allocates the data, which the block returned owns:
    // its holder keeps it while any copy of the descriptor is read. On
    // failure stores error 102 and throws std::bad_alloc, which ends the
    // preparation.
    [[nodiscard]] AlignedFloatPtr Allocate(int entries);
};
