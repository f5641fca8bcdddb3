#pragma once
// One block handed to a wave device: the device fills it (input) or plays
// it (output) and then gives it back through the device's callback.

#include <atomic>

namespace platform::wave {

struct WaveHeader {
    char* data = nullptr;
    int length = 0; // bytes
    int bytesRecorded = 0;
    // The owner's word: the device never touches it; the owner's callback
    // clears it when the block comes back.
    std::atomic<int> user{0};
    int flags = 0;
};

inline constexpr int kHeaderPrepared = 0x2;

// Callback messages.
inline constexpr int kOutputDone = 1; // an output block has been played
inline constexpr int kInputData = 2;  // an input block has been filled

// Runs on the device's own thread; must only note that the block is back.
using WaveCallback = void (*)(int message, WaveHeader* header, void* instance);

// 16-bit stereo PCM at 48000 Hz is what the host uses; devices refuse what
// they cannot run exactly.
struct WaveFormat {
    int channels = 2;
    int samplesPerSecond = 48000;
    int bitsPerSample = 16;
};

// Results of the device calls besides 0.
inline constexpr int kWaveBadDevice = 2;
inline constexpr int kWaveNoMemory = 7;
inline constexpr int kWaveBadFormat = 32;
inline constexpr int kWaveUnprepared = 34;
inline constexpr int kWaveFailed = 1;

} // namespace platform::wave
