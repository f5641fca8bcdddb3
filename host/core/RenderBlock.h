#pragma once
// The host's per-block audio work, shared by both output devices: run the
// engine for one block, hand its output to the recorder when direct
// recording is on, and bring the output into the device's number range.
// Runs on the audio thread; allocates nothing, takes no lock, and waits
// only in the recorder's hand-off when its writer is a whole half behind.

#include "client/DSPEngineClient.h"
#include "host/core/CCachedWavFileIO.h"
#include "host/core/OutputRange.h"

#include <atomic>

// The most frames one device callback hands the render routine: a JACK
// period at its largest (the wave devices' blocks are at most 1250).
inline constexpr int kMaxRenderFrames = 8192;

// The play run's engine client and recorder, or null: set before the
// output opens, cleared only after the output object is gone.
extern std::atomic<dorve::DSPEngineClient*> activeEngineClient;
extern std::atomic<CCachedWavFileIO*> activeRecorder;

// The play run's DoSample entry, or null when no engine is loaded: the
// output devices take it when they start and render every block through it.
dorve::exports::DoSample ActiveDoSample();

// `inputPlanes`: two planes per live input (input 1's pair first), or null;
// `outputPlanes`: left then right, `frames` each. The recording holds the
// engine's output before the device's range is applied. Without an engine
// client the block is silence.
void RenderBlock(const float* inputPlanes, float* outputPlanes, int frames,
                 const OutputRange& range) noexcept;
// The same with the engine's DoSample given, for device code that holds it.
void RenderBlock(dorve::exports::DoSample doSample, const float* inputPlanes, float* outputPlanes,
                 int frames, const OutputRange& range) noexcept;
