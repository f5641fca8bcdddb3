// Records what two JACK output ports play, as a listener on the server
// would hear it, into a stereo 32-bit float WAV file:
//
//   jack_port_capture OUT.wav SOURCE_LEFT SOURCE_RIGHT
//
// The server is JACK_DEFAULT_SERVER's. The sources need not exist yet: the
// capture connects as soon as they do (their client registers them when it
// opens its device) and keeps what arrives from then on. SIGTERM or SIGINT
// ends the recording, and so does the server going away; the file is
// written either way. At most kMaxSeconds are kept. Last, the cycles the
// server reported dropped while the sources were captured (what was
// recorded breaks off there) go to standard output as "dropped cycles: N".

#include "support/JackCapture.h"

#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kRateHz = 48000;
constexpr int kMaxSeconds = 240;
constexpr auto kPoll = std::chrono::milliseconds(2);

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int)
{
    stopRequested = 1;
}

bool WriteWav(const char* path, const std::vector<float>& left, const std::vector<float>& right,
              int from, int to)
{
    SF_INFO info{};
    info.samplerate = kRateHz;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    std::vector<float> frames;
    frames.reserve(2 * static_cast<std::size_t>(to - from));
    for (int i = from; i < to; ++i) {
        frames.push_back(left[static_cast<std::size_t>(i)]);
        frames.push_back(right[static_cast<std::size_t>(i)]);
    }
    const sf_count_t count = to - from;
    const bool written = sf_writef_float(file, frames.data(), count) == count;
    return sf_close(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: jack_port_capture OUT.wav SOURCE_LEFT SOURCE_RIGHT\n");
        return 2;
    }
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGINT, RequestStop);
    JackCapture capture(kMaxSeconds * kRateHz);
    // Frames recorded before the sources were connected are silence of no
    // interest.
    int connectedAt = -1;
    while (stopRequested == 0 && connectedAt < 0) {
        if (capture.Connect(argv[2], argv[3]))
            connectedAt = capture.Frames();
        else
            std::this_thread::sleep_for(kPoll);
    }
    while (stopRequested == 0 && capture.Running())
        std::this_thread::sleep_for(kPoll);
    const int end = capture.Frames();
    if (capture.Running() && end > connectedAt && !capture.RealTime())
        std::fprintf(stderr, "jack_port_capture: the process thread ran without real-time"
                             " scheduling\n");
    std::printf("dropped cycles: %d\n", capture.DropsWithin(connectedAt, end));
    if (connectedAt < 0 || !WriteWav(argv[1], capture.Left(), capture.Right(), connectedAt, end)) {
        std::fprintf(stderr, "jack_port_capture: nothing captured into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
