/*
 * Streams caller-owned blocks between a ring with one producer and one consumer and a non-blocking
 * ALSA stream. Queue adds at tail; the worker in Run takes from head, moves samples through
 * Transfer and reports each block through GiveBack. Requests travel as atomic flags followed by
 * Wake, which cuts short the worker's wait on the eventfd. A failure ends streaming until the
 * device is closed and opened again.
 */
#include "WaveDevice.h"

#include "AlsaErrorLog.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace platform::wave {
namespace {

// How long the device's thread waits on ALSA or for a block before it
// looks at the owner's requests again.
constexpr int kWaitMs = 50;

std::string AlsaReason(const char* call, int error)
{
    const std::string own = TakeAlsaError();
    const std::string reason = std::string(call) + ": " + snd_strerror(error);
    return own.empty() ? reason : own + "; " + reason;
}

} // namespace

WaveDevice::~WaveDevice()
{
    Close();
}

int WaveDevice::Open(const std::string& name, const WaveFormat& format, int blockFrames,
                     WaveCallback deviceCallback, void* callbackInstance)
{
    if (pcm != nullptr || blockFrames < 1)
        return kWaveBadDevice;
    if (format.bitsPerSample != 16 || format.channels < 1)
        return kWaveBadFormat;
    const snd_pcm_stream_t stream = direction == Direction::kOutput ? SND_PCM_STREAM_PLAYBACK
                                                                    : SND_PCM_STREAM_CAPTURE;
    TakeOverAlsaErrors();
    // ALSA's text of an earlier failure is not this device's reason.
    TakeAlsaError();
    openFailure.clear();
    failedCall = nullptr;
    if (const int error = snd_pcm_open(&pcm, name.c_str(), stream, SND_PCM_NONBLOCK); error != 0) {
        pcm = nullptr;
        openFailure = AlsaReason("snd_pcm_open", error);
        return kWaveBadDevice;
    }
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    snd_pcm_uframes_t period = static_cast<snd_pcm_uframes_t>(blockFrames);
    // Blocks of 256 frames request a buffer of 1024; the _near calls may settle on other sizes.
    snd_pcm_uframes_t buffer = period * 4;
    const char* call = nullptr;
    int error = 0;
    // The || chain below stops at the first negative result, so call and error describe the step
    // that failed.
    auto done = [&](const char* name, int result) {
        if (result < 0) {
            call = name;
            error = result;
        }
        return result >= 0;
    };
    if (!done("snd_pcm_hw_params_any", snd_pcm_hw_params_any(pcm, hw))
        || !done("snd_pcm_hw_params_set_access",
                 snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED))
        || !done("snd_pcm_hw_params_set_format",
                 snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE))
        || !done("snd_pcm_hw_params_set_channels",
                 snd_pcm_hw_params_set_channels(pcm, hw, static_cast<unsigned>(format.channels)))
        || !done(
            "snd_pcm_hw_params_set_rate",
            snd_pcm_hw_params_set_rate(pcm, hw, static_cast<unsigned>(format.samplesPerSecond), 0))
        || !done("snd_pcm_hw_params_set_period_size_near",
                 snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr))
        || !done("snd_pcm_hw_params_set_buffer_size_near",
                 snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer))
        || !done("snd_pcm_hw_params", snd_pcm_hw_params(pcm, hw))) {
        openFailure = AlsaReason(call, error);
        snd_pcm_close(pcm);
        pcm = nullptr;
        return kWaveBadFormat;
    }
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    if (snd_pcm_sw_params_current(pcm, sw) == 0) {
        // Playing starts with the first period, as a wave device starts
        // with its first block.
        snd_pcm_sw_params_set_start_threshold(pcm, sw,
                                              direction == Direction::kOutput ? period : 1);
        snd_pcm_sw_params_set_avail_min(pcm, sw, period);
        snd_pcm_sw_params(pcm, sw);
    }
    frameBytes = format.channels * 2;
    callback = deviceCallback;
    instance = callbackInstance;
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        snd_pcm_close(pcm);
        pcm = nullptr;
        return kWaveNoMemory;
    }
    // The shared state is reset before the thread exists, so Run starts with an empty ring and no
    // stale request from an earlier opening.
    head.store(0);
    tail.store(0);
    offsetBytes = 0;
    started.store(false);
    resetRequested.store(false);
    closing.store(false);
    failed.store(false);
    try {
        worker = std::thread([this] { Run(); });
    } catch (...) {
        close(wakeFd);
        wakeFd = -1;
        snd_pcm_close(pcm);
        pcm = nullptr;
        return kWaveNoMemory;
    }
    return 0;
}

int WaveDevice::Prepare(WaveHeader* header) noexcept
{
    if (header == nullptr)
        return kWaveFailed;
    header->flags |= kHeaderPrepared;
    return 0;
}

int WaveDevice::Unprepare(WaveHeader* header) noexcept
{
    if (header == nullptr)
        return kWaveFailed;
    header->flags &= ~kHeaderPrepared;
    return 0;
}

int WaveDevice::Queue(WaveHeader* header) noexcept
{
    if (pcm == nullptr || header == nullptr)
        return kWaveBadDevice;
    if ((header->flags & kHeaderPrepared) == 0)
        return kWaveUnprepared;
    if (failed.load(std::memory_order_acquire))
        return kWaveFailed;
    // Both counters run freely, and unsigned subtraction survives their wrap: tail 1 and head
    // 4294967295 give 2 queued blocks. The acquire of head pairs with PopFront, so a slot is
    // reused only after it was released.
    const unsigned t = tail.load(std::memory_order_relaxed);
    if (t - head.load(std::memory_order_acquire) >= kQueueSize)
        return kWaveFailed;
    header->bytesRecorded = 0;
    queue[t % kQueueSize].store(header, std::memory_order_relaxed);
    // The release publishes the slot and the header's fields to Front, so tail must move after
    // both are written.
    tail.store(t + 1, std::memory_order_release);
    Wake();
    return 0;
}

int WaveDevice::Start() noexcept
{
    if (pcm == nullptr)
        return kWaveBadDevice;
    if (!started.exchange(true, std::memory_order_acq_rel))
        Wake();
    return 0;
}

int WaveDevice::Reset() noexcept
{
    if (pcm == nullptr)
        return kWaveBadDevice;
    resetRequested.store(true, std::memory_order_release);
    Wake();
    // The worker clears the flag after the last callback, so the blocks are the owner's again on
    // return. Called from the callback this would never end, as the waiting thread is the one that
    // clears the flag.
    while (resetRequested.load(std::memory_order_acquire))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

int WaveDevice::Close()
{
    if (pcm == nullptr)
        return 0;
    closing.store(true, std::memory_order_release);
    Wake();
    // Run gives back the remaining blocks before it ends. The join must precede the closing of pcm
    // and wakeFd because the worker uses both.
    worker.join();
    snd_pcm_close(pcm);
    pcm = nullptr;
    close(wakeFd);
    wakeFd = -1;
    return 0;
}

std::string WaveDevice::FailureReason() const
{
    if (!openFailure.empty())
        return openFailure;
    // `failed` orders the device thread's record before this read.
    if (failed.load(std::memory_order_acquire) && failedCall != nullptr)
        return AlsaReason(failedCall, failedError);
    return {};
}

void WaveDevice::Wake() noexcept
{
    const eventfd_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd, &one, sizeof one);
}

// A Wake that comes before the poll is not lost: the eventfd's count stays above zero until it is
// read, and one read clears several wakes at once.
void WaveDevice::WaitForWork() noexcept
{
    pollfd fd{wakeFd, POLLIN, 0};
    if (poll(&fd, 1, kWaitMs) > 0) {
        eventfd_t value = 0;
        [[maybe_unused]] const ssize_t n = read(wakeFd, &value, sizeof value);
    }
}

WaveHeader* WaveDevice::Front() noexcept
{
    const unsigned h = head.load(std::memory_order_relaxed);
    if (h == tail.load(std::memory_order_acquire))
        return nullptr;
    return queue[h % kQueueSize].load(std::memory_order_relaxed);
}

void WaveDevice::PopFront() noexcept
{
    offsetBytes = 0;
    head.store(head.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void WaveDevice::GiveBack(WaveHeader* header) noexcept
{
    if (callback != nullptr)
        callback(direction == Direction::kOutput ? kOutputDone : kInputData, header, instance);
}

void WaveDevice::GiveBackAll() noexcept
{
    while (WaveHeader* header = Front()) {
        // offsetBytes belongs to the front block alone: one filled to 400 bytes reports 400,
        // PopFront zeroes the offset, and the untouched blocks behind it report 0.
        if (direction == Direction::kInput)
            header->bytesRecorded = offsetBytes;
        PopFront();
        GiveBack(header);
    }
}

bool WaveDevice::Recover(const char* call, int error) noexcept
{
    // Under- and overruns and suspends are part of streaming; anything else
    // (a device that went away) ends it.
    if (snd_pcm_recover(pcm, error, 1) < 0) {
        failedCall = call;
        failedError = error;
        return false;
    }
    // After an overrun snd_pcm_recover leaves the stream prepared but not running, so recording is
    // started here; playback restarts through its start threshold.
    if (direction == Direction::kInput)
        snd_pcm_start(pcm);
    return true;
}

bool WaveDevice::Transfer() noexcept
{
    WaveHeader* header = Front();
    if (header == nullptr) {
        WaitForWork();
        return true;
    }
    char* at = header->data + offsetBytes;
    // With 4-byte frames a fresh block of 1024 bytes asks for 256 frames; if ALSA takes 100,
    // offsetBytes becomes 400 and the next call asks for 156.
    const snd_pcm_uframes_t frames = static_cast<snd_pcm_uframes_t>((header->length - offsetBytes)
                                                                    / frameBytes);
    snd_pcm_sframes_t moved = 0;
    if (frames > 0) {
        moved = direction == Direction::kOutput ? snd_pcm_writei(pcm, at, frames)
                                                : snd_pcm_readi(pcm, at, frames);
    }
    // A full playback or empty capture buffer shows as -EAGAIN. A time-out (0) counts as success
    // and lets Run look at its flags before trying again.
    if (moved == -EAGAIN) {
        const int ready = snd_pcm_wait(pcm, kWaitMs);
        return ready >= 0 || Recover("snd_pcm_wait", ready);
    }
    if (moved < 0)
        return Recover(direction == Direction::kOutput ? "snd_pcm_writei" : "snd_pcm_readi",
                       static_cast<int>(moved));
    offsetBytes += static_cast<int>(moved) * frameBytes;
    // Less than a whole frame left counts as finished: with 4-byte frames, 1026 bytes end at
    // offset 1024. A block of length 0 also comes back here, without a transfer.
    if (header->length - offsetBytes < frameBytes) {
        if (direction == Direction::kInput)
            header->bytesRecorded = offsetBytes;
        // Popped first, so the slot is free and the header no longer used here once the callback
        // has it.
        PopFront();
        GiveBack(header);
    }
    return true;
}

void WaveDevice::Run() noexcept
{
    bool recording = false;
    while (!closing.load(std::memory_order_acquire)) {
        if (resetRequested.load(std::memory_order_acquire)) {
            snd_pcm_drop(pcm);
            snd_pcm_prepare(pcm);
            // The blocks go back and started is cleared before the request is: Reset returns once
            // the request clears, and a Start right after it must not be overwritten.
            GiveBackAll();
            started.store(false);
            recording = false;
            resetRequested.store(false, std::memory_order_release);
            continue;
        }
        // A block that passed Queue's check just before failed was set is still returned, on a
        // later round.
        if (failed.load(std::memory_order_relaxed)) {
            GiveBackAll();
            WaitForWork();
            continue;
        }
        if (direction == Direction::kInput) {
            if (!started.load(std::memory_order_acquire)) {
                WaitForWork();
                continue;
            }
            if (!recording) {
                snd_pcm_start(pcm);
                recording = true;
            }
        }
        if (!Transfer()) {
            failed.store(true, std::memory_order_release);
            GiveBackAll();
        }
    }
    snd_pcm_drop(pcm);
    GiveBackAll();
}

} // namespace platform::wave
