#pragma once
// The host's per-block audio work, shared by both output devices: run the
// engine for one block, hand its output to the recorder when direct
// recording is on, and bring the output into the device's number range.
// Runs on the audio thread; allocates nothing, takes no lock, and waits
// only in the recorder's hand-off when its writer is a whole half behind.

#include "client/DSPEngineClient.h"
#include "host/core/CCachedWavFileIO.h"

#include <atomic>

// The play run's engine client and recorder, or null: set before the
// output opens, cleared only after the output object is gone.
extern std::atomic<dorve::DSPEngineClient*> activeEngineClient;
extern std::atomic<CCachedWavFileIO*> activeRecorder;

// The play run's DoSample entry, or null when no engine is loaded: the
// output devices take it when they start and render every block through it.
dorve::exports::DoSample ActiveDoSample();

// Per-device number ranges.
struct OutputRange {
    float gain;
    float clipHigh; // 0: no clipping at all
    float clipLow;
};
inline constexpr OutputRange kAsioOutputRange{1.0f, 0.9999f, -0.9999f};
inline constexpr OutputRange kMmeOutputRange{32768.0f, 32766.0f, -32767.0f};

// `inputPlanes`: two planes per live input (input 1's pair first), or null;
// `outputPlanes`: left then right, `frames` each. The recording holds the
// engine's output before gain and clipping. A NaN the engine gives becomes
// 0 wherever clipping applies, so no device conversion meets it. Without an
// engine client the block is silence.
void RenderBlock(const float* inputPlanes, float* outputPlanes, int frames, float gain,
                 float clipHigh, float clipLow) noexcept;
// The same with the engine's DoSample given, for device code that holds it.
void RenderBlock(dorve::exports::DoSample doSample, const float* inputPlanes, float* outputPlanes,
                 int frames, float gain, float clipHigh, float clipLow) noexcept;
