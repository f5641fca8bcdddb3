#include "CMmeOut.h"

#include "host/core/RenderBlock.h"
#include "platform/PostedMessages.h"
#include "platform/WideText.h"
#include "platform/wave/WaveDeviceNames.h"

#include <chrono>
#include <cstring>
#include <new>

using platform::wave::WaveDevice;
using platform::wave::WaveHeader;

namespace {

constexpr float kInputScale = 1.0f / 32768.0f;
constexpr auto kSlotPoll = std::chrono::milliseconds(1);
constexpr auto kStopPoll = std::chrono::milliseconds(100);
constexpr auto kEndPause = std::chrono::milliseconds(110);
// Stop's wait for the fade: the thread waits for its slot's blocks only
// while the devices give them back; a device that holds a block would keep
// the fade from ever coming. Past this many polls Stop asks the thread to
// end at once instead (the longest cycle, the fade and the closing pause
// take well under a second).
constexpr int kStopPollsBeforeEnd = 20;

bool Matches(const std::string& wanted, const std::string& name)
{
    return !wanted.empty() && wanted == name;
}

} // namespace

CMmeOut::~CMmeOut()
{
    Close();
}

int CMmeOut::Open(int bufferSize, const std::string&, const std::string& in1Name,
                  const std::string& in2Name, const std::string& outName)
{
    startFailure.clear();
    if (threadCount.load() != 0 || formatSet)
        return kIdsOutputPrepareFailed;
    if (bufferSize < kMinBufferFrames || bufferSize > kMaxBufferFrames) {
        // Eight blocks of at least one frame each.
        startFailure = platform::ToUtf8(
            FormatHostString(kIdsBufferSizeRange, {std::to_wstring(kMinBufferFrames),
                                                   std::to_wstring(kMaxBufferFrames)}));
        return kIdsOutputPrepareFailed;
    }
    blockFrames = bufferSize / kSlots;

    std::string in1Device, in2Device, outDeviceName;
    int matched = 0;
    try {
        for (const std::string& name : platform::wave::InputDeviceNames()) {
            if (Matches(in1Name, name)) {
                in1Device = name;
                ++matched;
            }
            if (Matches(in2Name, name)) {
                in2Device = name;
                ++matched;
            }
        }
        const int inputs = matched;
        for (const std::string& name : platform::wave::OutputDeviceNames()) {
            if (Matches(outName, name)) {
                outDeviceName = name;
                ++matched;
            }
        }
        const int named = static_cast<int>(!in1Name.empty()) + static_cast<int>(!in2Name.empty())
                          + static_cast<int>(!outName.empty());
        if (matched != named)
            return kIdsOutputPrepareFailed;
        matchedInputs = inputs;
        matchedDevices = matched;
        // The first matched input feeds the engine's first pair.
        inputDevices[0] = !in1Device.empty() ? in1Device : in2Device;
        inputDevices[1] = !in1Device.empty() ? in2Device : std::string();
        outputDevice = outDeviceName;
    } catch (const std::bad_alloc&) {
        return kIdsOutputPrepareFailed;
    }

    const std::size_t frames = static_cast<std::size_t>(blockFrames);
    samplesPerBlock = 2 * blockFrames;
    headers.reset(new (std::nothrow) WaveHeader[static_cast<std::size_t>(kSlots * Devices())]);
    sampleBlocks.reset(new (
        std::nothrow) std::int16_t[static_cast<std::size_t>(kSlots * Devices()) * 2 * frames]());
    // The output pair and both input pairs: a pair that no device feeds
    // stays silent, so the engine never reads a missing plane.
    workBuffer.reset(new (std::nothrow) float[6 * frames]());
    if (!headers || !sampleBlocks || !workBuffer) {
        FreeBuffers();
        return kIdsOutputPrepareFailed;
    }
    inputPlanes = workBuffer.get() + 2 * frames;
    waveFormat = platform::wave::WaveFormat{};
    formatSet = true;
    return 0;
}

int CMmeOut::Start()
{
    startFailure.clear();
    // The thread frees the buffers when it ends: read nothing of them while
    // it runs.
    if (threadCount.load() != 0 || state.load() != kIdle || !formatSet)
        return kIdsOutputPrepareFailed;
    doSample = ActiveDoSample();
    if (doSample == nullptr)
        return kIdsOutputPrepareFailed;
    if (thread.joinable())
        thread.join();
    for (int j = 0; j < matchedInputs; ++j) {
        inDevices[j] = std::make_unique<WaveDevice>(WaveDevice::Direction::kInput);
        if (inDevices[j]->Open(inputDevices[j], waveFormat, blockFrames, MmeWaveInProc, this)
            != 0) {
            startFailure = inDevices[j]->FailureReason();
            CloseDevices();
            return kIdsOutputPrepareFailed;
        }
    }
    if (!outputDevice.empty()) {
        outDevice = std::make_unique<WaveDevice>(WaveDevice::Direction::kOutput);
        if (outDevice->Open(outputDevice, waveFormat, blockFrames, MmeWaveOutProc, this) != 0) {
            startFailure = outDevice->FailureReason();
            CloseDevices();
            return kIdsOutputPrepareFailed;
        }
    }
    failedDevice = nullptr;
    // Set here rather than by the thread, so that a Stop right after Start
    // cannot be overwritten.
    threadCount.store(1);
    state.store(kStreaming);
    try {
        thread = std::thread([this] { MmeAudioThread(); });
    } catch (...) {
        threadCount.store(0);
        state.store(kIdle);
        CloseDevices();
        return kIdsOutputPrepareFailed;
    }
    return 0;
}

int CMmeOut::Stop()
{
    state.store(kFadingOut);
    for (int polls = 0; threadCount.load() != 0; ++polls) {
        if (polls == kStopPollsBeforeEnd)
            state.store(kIdle);
        std::this_thread::sleep_for(kStopPoll);
    }
    if (thread.joinable())
        thread.join();
    return 0;
}

int CMmeOut::Close()
{
    if (threadCount.load() != 0) {
        state.store(kIdle);
        while (threadCount.load() != 0)
            std::this_thread::sleep_for(kStopPoll);
    }
    if (thread.joinable())
        thread.join();
    CloseDevices();
    FreeBuffers();
    state.store(kIdle);
    return 0;
}

void CMmeOut::MmeWaveOutProc(int message, WaveHeader* header, void*)
{
    if (message == platform::wave::kOutputDone)
        header->user.store(0, std::memory_order_release);
}

void CMmeOut::MmeWaveInProc(int message, WaveHeader* header, void*)
{
    if (message == platform::wave::kInputData)
        header->user.store(0, std::memory_order_release);
}

void CMmeOut::MmeAudioThread() noexcept
{
    exitCode = 1;
    OutputFade fade;
    // Makes what the engine needs on this thread (its worker team) before
    // the first block: a block of 0 frames.
    RenderBlock(doSample, inputPlanes, workBuffer.get(), 0, kMmeOutputRange);
    bool going = true;
    while (going && state.load() != kIdle) {
        for (int slot = 0; slot < kSlots && going; ++slot)
            going = StreamSlot(slot, fade);
    }
    if (exitCode == 0)
        PostStreamFailure();
    std::this_thread::sleep_for(kEndPause);
    CloseDevices();
    FreeBuffers();
    threadCount.store(0);
}

bool CMmeOut::StreamSlot(int slot, OutputFade& fade) noexcept
{
    if (state.load() == kIdle)
        return false;
    const int devices = Devices();
    auto inUse = [&] {
        for (int d = 0; d < devices; ++d) {
            if (Header(slot, d).user.load(std::memory_order_acquire) != 0)
                return true;
        }
        return false;
    };
    while (inUse() && state.load() != kIdle)
        std::this_thread::sleep_for(kSlotPoll);
    // A request to end leaves the blocks still queued alone.
    if (state.load() == kIdle)
        return false;

    const std::size_t frames = static_cast<std::size_t>(blockFrames);
    std::int16_t* slotBlocks = sampleBlocks.get()
                               + static_cast<std::size_t>(slot * devices) * 2 * frames;
    for (int j = 0; j < matchedInputs; ++j) {
        const std::int16_t* block = slotBlocks + static_cast<std::size_t>(j) * 2 * frames;
        float* left = inputPlanes + static_cast<std::size_t>(j) * 2 * frames;
        float* right = left + frames;
        for (std::size_t i = 0; i < frames; ++i) {
            left[i] = static_cast<float>(block[2 * i]) * kInputScale;
            right[i] = static_cast<float>(block[2 * i + 1]) * kInputScale;
        }
    }

    float* left = workBuffer.get();
    float* right = left + frames;
    RenderBlock(doSample, inputPlanes, left, blockFrames, kMmeOutputRange);
    if (state.load() == kFadingOut) {
        fade.Apply(left, right, blockFrames);
        // This block still plays; the thread ends after queuing it.
        if (fade.Silent())
            state.store(kIdle);
    }
    std::int16_t* out = slotBlocks + static_cast<std::size_t>(matchedInputs) * 2 * frames;
    // The render left every sample in the range (a NaN as 0), and the fade
    // only scales toward 0: the plain cast truncates as ToInt16Sample would,
    // without clipping a second time.
    for (std::size_t i = 0; i < frames; ++i) {
        out[2 * i] = static_cast<std::int16_t>(left[i]);
        out[2 * i + 1] = static_cast<std::int16_t>(right[i]);
    }

    for (int d = 0; d < devices; ++d) {
        WaveHeader& header = Header(slot, d);
        header.data = reinterpret_cast<char*>(slotBlocks
                                              + static_cast<std::size_t>(d) * 2 * frames);
        header.length = blockFrames * 4;
        header.bytesRecorded = 0;
        header.flags = 0;
        header.user.store(1, std::memory_order_relaxed);
        const bool isInput = d < matchedInputs;
        WaveDevice* device = isInput ? inDevices[d].get() : outDevice.get();
        const bool queued = device != nullptr && device->Prepare(&header) == 0
                            && device->Queue(&header) == 0 && (!isInput || device->Start() == 0);
        if (!queued) {
            header.user.store(0, std::memory_order_relaxed);
            exitCode = 0;
            failedDevice = device;
            return false;
        }
    }
    return state.load() != kIdle;
}

std::wstring CMmeOut::FailureReason() const
{
    return platform::FromUtf8(startFailure);
}

void CMmeOut::PostStreamFailure() noexcept
{
    // The streaming is over: the text may be made here, on the thread that
    // rendered the blocks.
    std::wstring text;
    try {
        if (failedDevice != nullptr)
            text = platform::FromUtf8(failedDevice->FailureReason());
        if (!text.empty())
            text = HostStringWithReason(kIdsOutputFailed, text);
    } catch (const std::bad_alloc&) {
        text.clear();
    }
    if (text.empty())
        platform::PostMessageId(kIdsOutputFailed);
    else
        platform::PostMessageText(text);
}

void CMmeOut::CloseDevices() noexcept
{
    if (outDevice)
        outDevice->Reset();
    for (auto& in : inDevices) {
        if (in)
            in->Reset();
    }
    if (headers) {
        for (int k = 0; k < kSlots * Devices(); ++k) {
            WaveHeader& header = headers[static_cast<std::size_t>(k)];
            if ((header.flags & platform::wave::kHeaderPrepared) == 0)
                continue;
            WaveDevice* device = k % Devices() < matchedInputs ? inDevices[k % Devices()].get()
                                                               : outDevice.get();
            if (device != nullptr)
                device->Unprepare(&header);
        }
    }
    for (auto& in : inDevices)
        in.reset();
    outDevice.reset();
}

void CMmeOut::FreeBuffers() noexcept
{
    headers.reset();
    sampleBlocks.reset();
    workBuffer.reset();
    inputPlanes = nullptr;
    formatSet = false;
}
