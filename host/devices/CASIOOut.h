#pragma once
// The play run's output through one pro-audio driver at 48000 Hz in the
// driver's preferred buffer size. Open, Start, Stop and Close run on the
// user-interface thread; the driver calls the buffer switch, the message
// callback and the thread-start hook from its own thread between start and
// stop. The device state is process-wide, so one CASIOOut is open at a
// time.

#include "host/core/CWaveAPI.h"

#include <memory>

class CASIOOut : public CWaveAPI {
public:
    CASIOOut() = default;
    ~CASIOOut() override;
    CASIOOut(const CASIOOut&) = delete;
    CASIOOut& operator=(const CASIOOut&) = delete;

    int Open(int bufferSize, const std::string& deviceName, const std::string& in1Name,
             const std::string& in2Name, const std::string& outName) override;
    int Start() override;
    int Stop() override;
    int Close() override;
    // Why the last Open failed: the driver's own text, or which setting it
    // refused; empty when it gave no reason.
    std::wstring FailureReason() const override { return failure; }

    // The accepted preferred buffer sizes of a driver, in frames: the range
    // the settings keep, whose largest block still lasts less than the
    // 210 ms that Stop sleeps between its checks.
    static constexpr int kMinBufferFrames = 1;
    static constexpr int kMaxBufferFrames = 10000;

private:
    enum State : int { kClosed = 0, kOpen = 1, kRunning = 2, kStopping = 3, kFailed = 5 };

    // The matched ports by their first channel, -1 for none.
    struct Ports {
        int input1 = -1;
        int input2 = -1;
        int output = -1;
    };

    int OpenSteps(const std::string& deviceName, const std::string& in1Name,
                  const std::string& in2Name, const std::string& outName);
    int CreateBuffers(const Ports& ports);
    int FailOpen();
    // Fails a step of Open with the reason shown to the performer.
    int Refuse(std::wstring reason);

    int state = kClosed;
    std::unique_ptr<float[]> workBuffer;
    bool ownsDevice = false;
    std::wstring failure;
};
