#pragma once
// A JACK client that records what other clients send: two input ports,
// connected to the given source ports, into memory preallocated for
// `capacity` frames per channel. It counts the cycles the server reports
// dropped (xruns) while it is active: what it recorded breaks off there.

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <string>
#include <vector>

class JackCapture {
public:
    explicit JackCapture(int capacity);
    ~JackCapture();
    JackCapture(const JackCapture&) = delete;
    JackCapture& operator=(const JackCapture&) = delete;

    bool Connect(const std::string& leftSource, const std::string& rightSource);
    // Frames captured so far.
    int Frames() const { return frames.load(std::memory_order_acquire); }
    // Waits (without limit beyond `maxWaitMs`) until `count` frames are in.
    bool WaitFor(int count, int maxWaitMs) const;
    const std::vector<float>& Left() const { return left; }
    const std::vector<float>& Right() const { return right; }
    // Asks the server to run at another period.
    bool SetBufferSize(int period);
    // The period of the last cycle captured.
    int Period() const { return period.load(std::memory_order_relaxed); }
    // The client is open and its server still there.
    bool Running() const { return client != nullptr && !serverGone.load(); }
    // The cycles the server reported dropped while the frames from `from`
    // to `to` were captured. A report reaches the client through the
    // server's notifications, cycles late on a loaded machine (or under a
    // sanitizer), and the capture hears a dropped cycle of another client
    // only a period or more after the report: one within
    // kReportSlackFrames of the stretch, on either side, counts.
    int DropsWithin(int from, int to) const;
    static constexpr int kReportSlackFrames = 16384;
    // Whether the client's process thread runs with real-time scheduling,
    // which it takes from its server where the machine grants it.
    bool RealTime() const;

private:
    static int Process(jack_nframes_t n, void* self);
    static void Shutdown(void* self);
    static int XRun(void* self);

    jack_client_t* client = nullptr;
    jack_port_t* ports[2] = {nullptr, nullptr};
    std::vector<float> left;
    std::vector<float> right;
    std::atomic<int> frames{0};
    std::atomic<int> period{0};
    std::atomic<bool> serverGone{false};
    std::atomic<int> drops{0};
    // The frames captured when each of the first drops was reported.
    static constexpr int kDropsKept = 64;
    std::array<std::atomic<int>, kDropsKept> dropFrames{};
    std::atomic<int> processThread{0};
};
