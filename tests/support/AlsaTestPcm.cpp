// An ALSA device for tests, loaded by ALSA from a test configuration
// ("type dorvetest"): it accepts exactly one rate and channel count in
// 16-bit samples, so that a device refusing the host's format can be
// opened; it plays (or records silence) in real time, a period per tick of
// a timer; with "stall 1" it never takes a sample out of its buffer, as a
// device that holds its blocks does; and with "gone N" it fails every
// transfer after N frames, as a device that is unplugged does.

#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace {

struct TestPcm {
    snd_pcm_ioplug_t io;
    int timer; // ticks once per period while running; never when stalled
    bool stall;
    long goneAfter;   // frames; 0: never
    long transferred; // frames
    std::chrono::steady_clock::time_point started;
};

void Arm(TestPcm* pcm, long periodNs)
{
    itimerspec tick{};
    tick.it_interval.tv_sec = periodNs / 1000000000;
    tick.it_interval.tv_nsec = periodNs % 1000000000;
    tick.it_value = tick.it_interval;
    timerfd_settime(pcm->timer, 0, &tick, nullptr);
}

int Start(snd_pcm_ioplug_t* io)
{
    auto* pcm = static_cast<TestPcm*>(io->private_data);
    pcm->started = std::chrono::steady_clock::now();
    if (!pcm->stall)
        Arm(pcm, static_cast<long>(io->period_size * 1000000000ull / io->rate));
    return 0;
}

int Stop(snd_pcm_ioplug_t* io)
{
    Arm(static_cast<TestPcm*>(io->private_data), 0);
    return 0;
}

// Frames played (or recorded) since the start, in real time.
snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t* io)
{
    auto* pcm = static_cast<TestPcm*>(io->private_data);
    if (pcm->stall || io->state != SND_PCM_STATE_RUNNING)
        return 0;
    const auto elapsed = std::chrono::steady_clock::now() - pcm->started;
    const auto frames = static_cast<snd_pcm_uframes_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * io->rate
        / 1000000);
    return static_cast<snd_pcm_sframes_t>(frames % io->buffer_size);
}

snd_pcm_sframes_t Transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                           snd_pcm_uframes_t offset, snd_pcm_uframes_t size)
{
    auto* pcm = static_cast<TestPcm*>(io->private_data);
    if (pcm->goneAfter > 0 && pcm->transferred >= pcm->goneAfter)
        return -ENODEV;
    pcm->transferred += static_cast<long>(size);
    if (io->stream == SND_PCM_STREAM_CAPTURE)
        snd_pcm_areas_silence(areas, offset, io->channels, size, io->format);
    return static_cast<snd_pcm_sframes_t>(size);
}

int PollRevents(snd_pcm_ioplug_t* io, struct pollfd*, unsigned int, unsigned short* revents)
{
    auto* pcm = static_cast<TestPcm*>(io->private_data);
    std::uint64_t ticks = 0;
    [[maybe_unused]] const ssize_t n = read(pcm->timer, &ticks, sizeof ticks);
    *revents = io->stream == SND_PCM_STREAM_PLAYBACK ? POLLOUT : POLLIN;
    return 0;
}

int Close(snd_pcm_ioplug_t* io)
{
    auto* pcm = static_cast<TestPcm*>(io->private_data);
    close(pcm->timer);
    delete pcm;
    return 0;
}

const snd_pcm_ioplug_callback_t kCallbacks = [] {
    snd_pcm_ioplug_callback_t c{};
    c.start = Start;
    c.stop = Stop;
    c.pointer = Pointer;
    c.transfer = Transfer;
    c.poll_revents = PollRevents;
    c.close = Close;
    return c;
}();

} // namespace

// ALSA finds the entry and its version mark by name.
#pragma GCC visibility push(default)
extern "C" SND_PCM_PLUGIN_DEFINE_FUNC(dorvetest)
{
    long rate = 48000, channels = 2, stall = 0, gone = 0;
    snd_config_iterator_t i, next;
    snd_config_for_each(i, next, conf)
    {
        snd_config_t* entry = snd_config_iterator_entry(i);
        const char* id = nullptr;
        if (snd_config_get_id(entry, &id) < 0)
            continue;
        if (std::strcmp(id, "rate") == 0)
            snd_config_get_integer(entry, &rate);
        else if (std::strcmp(id, "channels") == 0)
            snd_config_get_integer(entry, &channels);
        else if (std::strcmp(id, "stall") == 0)
            snd_config_get_integer(entry, &stall);
        else if (std::strcmp(id, "gone") == 0)
            snd_config_get_integer(entry, &gone);
    }
    (void)root;
    auto* pcm = new TestPcm{};
    pcm->stall = stall != 0;
    pcm->goneAfter = gone;
    pcm->timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (pcm->timer < 0) {
        delete pcm;
        return -errno;
    }
    pcm->io.version = SND_PCM_IOPLUG_VERSION;
    pcm->io.name = "dorve test device";
    pcm->io.callback = &kCallbacks;
    pcm->io.private_data = pcm;
    pcm->io.poll_fd = pcm->timer;
    pcm->io.poll_events = POLLIN;
    int error = snd_pcm_ioplug_create(&pcm->io, name, stream, mode);
    if (error < 0) {
        close(pcm->timer);
        delete pcm;
        return error;
    }
    const unsigned int access[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    const unsigned int format[] = {SND_PCM_FORMAT_S16_LE};
    const unsigned int rateList[] = {static_cast<unsigned>(rate)};
    const unsigned int channelList[] = {static_cast<unsigned>(channels)};
    snd_pcm_ioplug_set_param_list(&pcm->io, SND_PCM_IOPLUG_HW_ACCESS, 1, access);
    snd_pcm_ioplug_set_param_list(&pcm->io, SND_PCM_IOPLUG_HW_FORMAT, 1, format);
    snd_pcm_ioplug_set_param_list(&pcm->io, SND_PCM_IOPLUG_HW_RATE, 1, rateList);
    snd_pcm_ioplug_set_param_list(&pcm->io, SND_PCM_IOPLUG_HW_CHANNELS, 1, channelList);
    snd_pcm_ioplug_set_param_minmax(&pcm->io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20);
    snd_pcm_ioplug_set_param_minmax(&pcm->io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64);
    *pcmp = pcm->io.pcm;
    return 0;
}

extern "C" {
SND_PCM_PLUGIN_SYMBOL(dorvetest)
}
#pragma GCC visibility pop
