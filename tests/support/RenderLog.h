#pragma once
// What the engine's DoSample saw in the device tests: the number of blocks and the
// frames of the first one (the warm-up block has 0).

#include <atomic>

extern std::atomic<int> renderCalls;
extern std::atomic<int> firstRenderFrames;

inline void ResetRenderLog()
{
    renderCalls.store(0);
    firstRenderFrames.store(-1);
}
