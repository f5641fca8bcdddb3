/*
 * Renders the warm-up blocks uncounted and the rest under one AllocationCounter, all into a buffer
 * sized beforehand. A failure is only noted while rendering and reported after the counter has
 * closed.
 */
#include "CountedRender.h"

#include "AllocationCounter.h"

#include <string>

CountedRender RenderCountingAllocations(const Network& net, const std::vector<float>& input,
                                        int outputPlanes, int frames, int blocks, int warmUpBlocks,
                                        const std::function<void(int block)>& beforeBlock)
{
    // With no output planes, room for one is still kept per block.
    const std::size_t blockFloats = static_cast<std::size_t>(frames)
                                    * static_cast<std::size_t>(outputPlanes > 0 ? outputPlanes : 1);
    CountedRender result;
    result.output.assign(blockFloats * static_cast<std::size_t>(warmUpBlocks + blocks), 0.0f);
    // Building the failure text inside the counted loop would add allocations, so only the first
    // failing block's index is kept.
    int failedBlock = -1;
    const auto render = [&](int block) {
        if (beforeBlock)
            beforeBlock(block);
        float* out = result.output.data() + blockFloats * static_cast<std::size_t>(block);
        if (net.Api().DoSample(input.data(), out, frames) != 0 && failedBlock < 0)
            failedBlock = block;
    };
    for (int block = 0; block < warmUpBlocks; ++block)
        render(block);
    {
        const AllocationCounter counter;
        for (int block = warmUpBlocks; block < warmUpBlocks + blocks; ++block)
            render(block);
        // Read while the counter is still open.
        result.allocations = counter.Count();
    }
    if (failedBlock >= 0)
        ReportNetworkFailure(L"DoSample failed in block " + std::to_wstring(failedBlock));
    return result;
}
