#pragma once
// The pro-audio driver over a JACK server. Its channels are the server's
// physical audio ports (inputs: the capture ports, outputs: the playback
// ports), named as the server names them where the name fits a channel's
// name, else as ChannelNames shortens it; it runs at the server's rate, in
// 32-bit floats. For each channel the host makes a buffer for, and only
// for those, the driver registers a port of its own and connects it to the
// physical port when it starts; it touches no other port of the server.
//
// The host's buffer size is fixed when it creates its buffers, while a
// server may change its period at any time (PipeWire does whenever clients
// come and go): a PeriodAdapter between the two keeps the host's blocks
// whole through any period. It adds no latency while the period is a
// multiple of the block, and the least that a period needs otherwise.
// Only a server that goes away ends a run.
//
// Threads: the operations run on the host's user-interface thread; Process
// and the shutdown notice run on the JACK client's threads. The two sides
// share only the atomics below, and start and stop order them through
// jack_activate and jack_deactivate.

#include "PeriodAdapter.h"
#include "platform/asio/AsioDriver.h"

#include <jack/jack.h>

#include <atomic>
#include <string>
#include <vector>

namespace platform::drivers {

class JackAsioDriver final : public asio::IAsioDriver {
public:
    static const asio::ClassId kClassId;

    JackAsioDriver() = default;
    ~JackAsioDriver() override;
    JackAsioDriver(const JackAsioDriver&) = delete;
    JackAsioDriver& operator=(const JackAsioDriver&) = delete;

    bool init(void* sysRef) override;
    void getDriverName(char name[32]) override;
    int getDriverVersion() override;
    void getErrorMessage(char message[124]) override;
    int start() override;
    int stop() override;
    int getChannels(int* inputs, int* outputs) override;
    int getLatencies(int* input, int* output) override;
    int getBufferSize(int* minSize, int* maxSize, int* preferred, int* granularity) override;
    int canSampleRate(double rate) override;
    int getSampleRate(double* rate) override;
    int setSampleRate(double rate) override;
    int getChannelInfo(asio::ASIOChannelInfo* info) override;
    int createBuffers(asio::ASIOBufferInfo* infos, int count, int frames,
                      const asio::ASIOCallbacks* callbacks) override;
    int disposeBuffers() override;
    int outputReady() override;

private:
    struct Channel {
        bool isInput;
        int channel;
        jack_port_t* port;
    };

    static int ProcessThunk(jack_nframes_t frames, void* self);
    static void ShutdownThunk(jack_status_t code, const char* reason, void* self);
    static void BlockSwitchThunk(void* self, int bufferIndex);

    int Process(jack_nframes_t frames) noexcept;
    void SilenceOutputs(jack_nframes_t frames) noexcept;
    // Asks the host once per set of buffers to reset the driver.
    void RequestReset() noexcept;
    // Tells the host when the output latency differs from the last it had.
    void NoteLatency(jack_nframes_t frames) noexcept;
    void SetError(const char* text);
    void CloseClient();

    jack_client_t* client = nullptr;
    // The physical ports' full names, and the channels' names for them.
    std::vector<std::string> captureNames;
    std::vector<std::string> playbackNames;
    std::vector<std::string> captureChannelNames;
    std::vector<std::string> playbackChannelNames;
    std::vector<Channel> channels;
    std::vector<float> halfBuffers;
    PeriodAdapter adapter;
    // The ports' buffers of the cycle in progress, inputs and outputs in
    // the adapter's channel order; sized with the buffers.
    std::vector<const float*> cycleInputs;
    std::vector<float*> cycleOutputs;
    std::atomic<const asio::ASIOCallbacks*> callbacks{nullptr};
    bool timeInfoMode = false;
    // The host takes notice of new latencies (the period's, the adapter's).
    bool latencyNotices = false;
    bool warmedUp = false; // client's thread only, after start
    int notedLatency = 0;  // client's thread only, after start
    bool started = false;
    asio::ASIOTime timeRecord{};
    std::atomic<bool> running{false};
    std::atomic<bool> serverGone{false};
    std::atomic<bool> resetRequested{false};
    char errorText[124] = "";
};

} // namespace platform::drivers
