// The render routine as the device tests link it until the host core's
// routine is in the tree: the engine renders the block, then the gain and
// the clipping of the device apply (no recorder).

#include "RenderLog.h"
#include "host/RenderBlock.h"

#include <cmath>

std::atomic<int> renderCalls{0};
std::atomic<int> firstRenderFrames{-1};

void RenderBlock(dorve::exports::DoSample doSample, const float* inputPlanes, float* outputPlanes,
                 int frames, float gain, float clipHigh, float clipLow) noexcept
{
    if (renderCalls.fetch_add(1) == 0)
        firstRenderFrames.store(frames);
    doSample(inputPlanes, outputPlanes, frames);
    for (int i = 0; i < 2 * frames; ++i) {
        float x = outputPlanes[i] * (gain != 1.0f ? gain : 1.0f);
        if (clipHigh != 0.0f) {
            x = x > clipHigh ? clipHigh : x;
            x = x < clipLow ? clipLow : x;
            x = std::isnan(x) ? 0.0f : x;
        }
        outputPlanes[i] = x;
    }
}
