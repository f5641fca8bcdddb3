/*
 * Records two JACK inputs into buffers sized in the constructor, so the process callback never
 * allocates. Process copies samples on JACK's thread and then publishes the new frame count, which
 * the test's thread polls through WaitFor before reading the channels. XRun notes how far the
 * capture had come at each drop, and DropsWithin later matches those marks to a stretch of frames.
 */
#include "JackCapture.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

JackCapture::JackCapture(int capacity)
    : left(static_cast<std::size_t>(capacity)), right(static_cast<std::size_t>(capacity))
{
    jack_status_t status{};
    client = jack_client_open("capture", JackNoStartServer, &status);
    // Without a server the client stays null, and Connect, SetBufferSize and Running all return
    // false.
    if (client == nullptr)
        return;
    ports[0] = jack_port_register(client, "in_l", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    ports[1] = jack_port_register(client, "in_r", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    // The callbacks are set before activation, because JACK may call Process as soon as the client
    // is active.
    jack_set_process_callback(client, Process, this);
    jack_on_shutdown(client, Shutdown, this);
    jack_set_xrun_callback(client, XRun, this);
    jack_activate(client);
}

JackCapture::~JackCapture()
{
    if (client != nullptr) {
        // Deactivating stops the process callback before the buffers it writes to are freed.
        jack_deactivate(client);
        jack_client_close(client);
    }
}

bool JackCapture::Connect(const std::string& leftSource, const std::string& rightSource)
{
    return client != nullptr
           && jack_connect(client, leftSource.c_str(), jack_port_name(ports[0])) == 0
           && jack_connect(client, rightSource.c_str(), jack_port_name(ports[1])) == 0;
}

bool JackCapture::WaitFor(int count, int maxWaitMs) const
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxWaitMs);
    // A count above the capacity is never reached, so the wait ends with false.
    while (Frames() < count) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool JackCapture::SetBufferSize(int period)
{
    return client != nullptr
           && jack_set_buffer_size(client, static_cast<jack_nframes_t>(period)) == 0;
}

bool JackCapture::RealTime() const
{
    // Zero until the first cycle has run, and the answer is false until then.
    const int thread = processThread.load();
    // PipeWire's threads carry SCHED_RESET_ON_FORK beside their policy.
    const int policy = thread > 0 ? sched_getscheduler(thread) & ~SCHED_RESET_ON_FORK : -1;
    return policy == SCHED_FIFO || policy == SCHED_RR;
}

int JackCapture::XRun(void* self)
{
    auto* capture = static_cast<JackCapture*>(self);
    // The position is stored before the count is raised, so a reader that sees the new count finds
    // its slot filled. Drops past kDropsKept are counted without a position.
    const int drop = capture->drops.load();
    if (drop < kDropsKept)
        capture->dropFrames[static_cast<std::size_t>(drop)].store(capture->Frames());
    capture->drops.store(drop + 1);
    return 0;
}

int JackCapture::DropsWithin(int from, int to) const
{
    const int reported = std::min(drops.load(), kDropsKept);
    int within = 0;
    for (int i = 0; i < reported; ++i) {
        const int at = dropFrames[static_cast<std::size_t>(i)].load();
        // For frames 48000 to 96000, reports at 31616 to 112384 count.
        within += at >= from - kReportSlackFrames && at <= to + kReportSlackFrames;
    }
    return within;
}

void JackCapture::Shutdown(void* self)
{
    static_cast<JackCapture*>(self)->serverGone.store(true);
}

int JackCapture::Process(jack_nframes_t n, void* self)
{
    auto* capture = static_cast<JackCapture*>(self);
    if (capture->processThread.load(std::memory_order_relaxed) == 0)
        capture->processThread.store(static_cast<int>(gettid()), std::memory_order_relaxed);
    capture->period.store(static_cast<int>(n), std::memory_order_relaxed);
    const int at = capture->frames.load(std::memory_order_relaxed);
    // With 1000 frames of capacity and 900 taken, a cycle of 256 copies 100; later cycles copy
    // nothing but still update the period.
    const int take = std::min(static_cast<int>(n), static_cast<int>(capture->left.size()) - at);
    if (take <= 0)
        return 0;
    const auto* l = static_cast<const float*>(jack_port_get_buffer(capture->ports[0], n));
    const auto* r = static_cast<const float*>(jack_port_get_buffer(capture->ports[1], n));
    std::memcpy(capture->left.data() + at, l, sizeof(float) * static_cast<std::size_t>(take));
    std::memcpy(capture->right.data() + at, r, sizeof(float) * static_cast<std::size_t>(take));
    // The release pairs with the acquire in Frames(), so whoever sees the new count also sees the
    // samples copied above.
    capture->frames.store(at + take, std::memory_order_release);
    return 0;
}
