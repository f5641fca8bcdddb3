#pragma once
// The play run's output through wave devices: one output device and up to
// two input devices, chosen by name, all 16-bit stereo at 48000 Hz. A
// thread of its own, MmeAudioThread, cycles through eight blocks per
// device: it turns the recorded input blocks into float planes, renders,
// turns the result into 16-bit samples and queues the blocks again. The
// buffer size (frames) is the length of the whole cycle.
//
// Open, Start, Stop and Close run on the user-interface thread; the thread
// owns the devices while it runs and closes them when it ends. The two
// sides share only atomic words, polled with sleeps.

#include "engine/include/DorveExports.h"
#include "host/core/CWaveAPI.h"
#include "host/core/OutputFade.h"
#include "platform/wave/WaveDevice.h"

#include <atomic>
#include <memory>
#include <thread>

class CMmeOut : public CWaveAPI {
public:
    CMmeOut() = default;
    ~CMmeOut() override;
    CMmeOut(const CMmeOut&) = delete;
    CMmeOut& operator=(const CMmeOut&) = delete;

    // The accepted cycle lengths: eight blocks of at least one frame, at
    // most the largest buffer size the settings keep.
    static constexpr int kMinBufferFrames = 8;
    static constexpr int kMaxBufferFrames = 10000;
    static constexpr int kSlots = 8;

    int Open(int bufferSize, const std::string& deviceName, const std::string& in1Name,
             const std::string& in2Name, const std::string& outName) override;
    int Start() override;
    int Stop() override;
    int Close() override;
    // ALSA's reason when Start could not open a device.
    std::wstring FailureReason() const override;

private:
    enum State : int { kIdle = 0, kStreaming = 1, kFadingOut = 2 };

    static void MmeWaveOutProc(int message, platform::wave::WaveHeader* header, void* instance);
    static void MmeWaveInProc(int message, platform::wave::WaveHeader* header, void* instance);
    void MmeAudioThread() noexcept;
    // Whether the thread should go on: false ends the loop.
    bool StreamSlot(int slot, OutputFade& fade) noexcept;
    // The message of a wave call that failed while streaming, with ALSA's
    // reason when the device gave one.
    void PostStreamFailure() noexcept;
    void CloseDevices() noexcept;
    void FreeBuffers() noexcept;
    int Devices() const { return matchedInputs + 1; }
    platform::wave::WaveHeader& Header(int slot, int device)
    {
        return headers[static_cast<std::size_t>(slot * Devices() + device)];
    }

    std::atomic<int> state{kIdle};
    std::atomic<int> threadCount{0};
    std::thread thread;
    std::unique_ptr<std::int16_t[]> sampleBlocks;
    float* inputPlanes = nullptr;
    std::unique_ptr<float[]> workBuffer;
    int samplesPerBlock = 0;
    int blockFrames = 0;
    int matchedInputs = 0;
    int matchedDevices = 0;
    std::string outputDevice;    // empty when not matched
    std::string inputDevices[2]; // input 1's first; empty when not matched
    std::unique_ptr<platform::wave::WaveHeader[]> headers;
    platform::wave::WaveFormat waveFormat{};
    bool formatSet = false;
    std::unique_ptr<platform::wave::WaveDevice> outDevice;
    std::unique_ptr<platform::wave::WaveDevice> inDevices[2];
    int exitCode = 0;
    // The device whose block could not be queued (the thread's), and
    // ALSA's reason for a failed Start (the user-interface thread's).
    platform::wave::WaveDevice* failedDevice = nullptr;
    std::string startFailure;
    // The engine's entry, taken from the play run's client at Start.
    dorve::exports::DoSample doSample = nullptr;
};
