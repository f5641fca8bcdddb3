#pragma once
// Rendering under an allocation counter: the engine must not allocate while
// it renders, on the calling thread or on the OpenMP workers it forks.

#include "Network.h"

#include <cstddef>
#include <functional>
#include <vector>

struct CountedRender {
    // Heap allocations made on any thread while the counted blocks ran.
    std::size_t allocations = 0;
    // The output planes of every block, warm-up blocks included, block
    // after block; each block holds `outputPlanes` planes of `frames`.
    std::vector<float> output;
};

// Renders `warmUpBlocks` and then `blocks` blocks of `frames` frames
// through DoSample, every block reading the same `input` planes, and counts
// the allocations of the latter only: the first fork starts the OpenMP
// runtime's workers for the calling thread, once. `beforeBlock`, when
// given, runs before every block with the block's index counted from the
// first warm-up block (to press a button, say). A failing DoSample fails
// the test.
CountedRender RenderCountingAllocations(const Network& net, const std::vector<float>& input,
                                        int outputPlanes, int frames, int blocks,
                                        int warmUpBlocks = 0,
                                        const std::function<void(int block)>& beforeBlock = {});
