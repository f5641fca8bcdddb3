#pragma once
// A wave device for output or input over ALSA, driven the way wave
// devices are: the owner prepares blocks, queues them, and learns through
// its callback when each one has been played or filled. The device's own
// thread moves the blocks to and from ALSA and calls the callback.
//
// Threads: Open and Close on the owner's thread; Prepare, Queue, Start,
// Reset and Unprepare on the owner's streaming thread, where Queue and
// Start take no lock and never wait. Reset waits for the device's thread
// to hand every queued block back. The device's thread waits on ALSA with
// short time-outs, so a device that stops taking or giving samples never
// keeps Reset or Close waiting.

#include "WaveHeader.h"

#include <alsa/asoundlib.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>

namespace platform::wave {

class WaveDevice {
public:
    enum class Direction { kOutput, kInput };

    explicit WaveDevice(Direction direction) : direction(direction) { }
    ~WaveDevice();
    WaveDevice(const WaveDevice&) = delete;
    WaveDevice& operator=(const WaveDevice&) = delete;

    // Opens the device of that name in exactly that format; `blockFrames`
    // sizes ALSA's period. 0, kWaveBadDevice, kWaveBadFormat or
    // kWaveNoMemory.
    int Open(const std::string& name, const WaveFormat& format, int blockFrames,
             WaveCallback callback, void* instance);
    int Prepare(WaveHeader* header) noexcept;
    int Unprepare(WaveHeader* header) noexcept;
    // Hands a prepared block to the device; kWaveFailed once the device has
    // failed (its blocks have then all come back).
    int Queue(WaveHeader* header) noexcept;
    // Starts recording (input); playing starts with the first block.
    int Start() noexcept;
    // Stops, dropping what is not played yet, and gives back every queued
    // block.
    int Reset() noexcept;
    int Close();
    // ALSA's reason for the failure of Open or of the device (the call that
    // failed with its error's description, after ALSA's own text when it
    // gave one), "" when neither failed. The owner's threads.
    std::string FailureReason() const;

private:
    static constexpr int kQueueSize = 32;

    void Run() noexcept;
    // Moves samples of the current block; false when the device failed.
    bool Transfer() noexcept;
    bool Recover(const char* call, int error) noexcept;
    void GiveBack(WaveHeader* header) noexcept;
    void GiveBackAll() noexcept;
    WaveHeader* Front() noexcept;
    void PopFront() noexcept;
    void Wake() noexcept;
    void WaitForWork() noexcept;

    Direction direction;
    snd_pcm_t* pcm = nullptr;
    int frameBytes = 4;
    WaveCallback callback = nullptr;
    void* instance = nullptr;
    int wakeFd = -1;
    std::thread worker;
    // Blocks queued by the owner's streaming thread, taken by the device's.
    std::array<std::atomic<WaveHeader*>, kQueueSize> queue{};
    std::atomic<unsigned> head{0};
    std::atomic<unsigned> tail{0};
    int offsetBytes = 0; // into the front block; device thread only
    std::atomic<bool> started{false};
    std::atomic<bool> resetRequested{false};
    std::atomic<bool> closing{false};
    std::atomic<bool> failed{false};
    std::string openFailure;
    // The call that failed while streaming and its error, written by the
    // device's thread before `failed`.
    const char* failedCall = nullptr;
    int failedError = 0;
};

} // namespace platform::wave
