#include "RenderBlock.h"

#include <algorithm>
#include <cmath>

std::atomic<dorve::DSPEngineClient*> activeEngineClient{nullptr};
std::atomic<CCachedWavFileIO*> activeRecorder{nullptr};

dorve::exports::DoSample ActiveDoSample()
{
    dorve::DSPEngineClient* client = activeEngineClient.load(std::memory_order_acquire);
    return client != nullptr ? client->api.DoSample : nullptr;
}

void RenderBlock(const float* inputPlanes, float* outputPlanes, int frames, float gain,
                 float clipHigh, float clipLow) noexcept
{
    dorve::DSPEngineClient* client = activeEngineClient.load(std::memory_order_acquire);
    if (client == nullptr) {
        if (frames > 0)
            std::fill_n(outputPlanes, 2 * frames, 0.0f);
        return;
    }
    RenderBlock(client->api.DoSample, inputPlanes, outputPlanes, frames, gain, clipHigh, clipLow);
}

void RenderBlock(dorve::exports::DoSample doSample, const float* inputPlanes, float* outputPlanes,
                 int frames, float gain, float clipHigh, float clipLow) noexcept
{
    // A block of 0 frames still reaches the engine: the device code warms
    // the audio thread up with one.
    doSample(inputPlanes, outputPlanes, frames);
    if (frames <= 0)
        return;

    if (CCachedWavFileIO* recorder = activeRecorder.load(std::memory_order_acquire))
        recorder->StoreBlock(outputPlanes, frames);

    const int count = 2 * frames;
    if (gain != 1.0f)
        for (int i = 0; i < count; ++i)
            outputPlanes[i] *= gain;

    if (clipHigh != 0.0f) {
        for (int i = 0; i < count; ++i) {
            float x = outputPlanes[i];
            if (x > clipHigh)
                x = clipHigh;
            if (x < clipLow)
                x = clipLow;
            outputPlanes[i] = std::isnan(x) ? 0.0f : x;
        }
    }
}
