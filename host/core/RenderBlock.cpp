/*
 * Renders one audio block through the engine, offers the raw result to the recorder and then
 * scales and clips it for the device. The first RenderBlock looks up the engine client and falls
 * back to silence; the second does the work for both. Engine and recorder are reached through
 * atomic pointers loaded anew for each block.
 */
#include "RenderBlock.h"

#include <algorithm>

std::atomic<dorve::DSPEngineClient*> activeEngineClient{nullptr};
std::atomic<CCachedWavFileIO*> activeRecorder{nullptr};

dorve::exports::DoSample ActiveDoSample()
{
    dorve::DSPEngineClient* client = activeEngineClient.load(std::memory_order_acquire);
    return client != nullptr ? client->api.DoSample : nullptr;
}

void RenderBlock(const float* inputPlanes, float* outputPlanes, int frames,
                 const OutputRange& range) noexcept
{
    dorve::DSPEngineClient* client = activeEngineClient.load(std::memory_order_acquire);
    if (client == nullptr) {
        if (frames > 0)
            std::fill_n(outputPlanes, 2 * frames, 0.0f);
        return;
    }
    RenderBlock(client->api.DoSample, inputPlanes, outputPlanes, frames, range);
}

void RenderBlock(dorve::exports::DoSample doSample, const float* inputPlanes, float* outputPlanes,
                 int frames, const OutputRange& range) noexcept
{
    // A block of 0 frames still reaches the engine: the device code warms
    // the audio thread up with one.
    doSample(inputPlanes, outputPlanes, frames);
    if (frames <= 0)
        return;

    if (CCachedWavFileIO* recorder = activeRecorder.load(std::memory_order_acquire))
        recorder->StoreBlock(outputPlanes, frames);

    // Overwrites the planes, so the recorder has to come first. The planes adjoin: with 512
    // frames, samples 0 to 511 are left and 512 to 1023 right.
    BringIntoRange(range, outputPlanes, 2 * frames);
}
