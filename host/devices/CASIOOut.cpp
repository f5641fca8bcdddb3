#include "CASIOOut.h"

#include "AsioDriverList.h"
#include "AsioHost.h"
#include "AsioSampleConversion.h"
#include "host/core/OutputFade.h"
#include "host/core/RenderBlock.h"
#include "platform/PostedMessages.h"
#include "platform/WideText.h"
#include "resources/HostStrings.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <utility>

using namespace platform::asio;

namespace {

constexpr int kMaxDrivers = 99;
constexpr int kMaxInputs = 16;
constexpr int kMaxOutputs = 24;
constexpr int kTableSize = kMaxInputs + kMaxOutputs;
constexpr auto kStopPoll = std::chrono::milliseconds(210);
constexpr int kStopPolls = 100;

enum FadeState : int { kFadeRunning = 2, kFadeOut = 3, kSilent = 4 };

// The device state shared by CASIOOut and the driver's callbacks, which
// carry no context. Open fills it before the driver runs; the callback
// thread then owns the fade level and the planes, and the two sides meet
// only in the atomics.
struct AsioDriverState {
    ASIODriverInfo driverInfo;
    int inputChannels, outputChannels;
    int minSize, maxSize, preferredSize, granularity;
    double sampleRate;
    bool postOutput;
    int inputLatency, outputLatency;
    int inputBuffers, outputBuffers;
    ASIOBufferInfo bufferInfos[kTableSize];
    float* planes[kTableSize];
    float* inputPair1;
    float* inputPair2;
    float* outputPlanes;
    // The engine's input planes: both pairs always exist, zero where no
    // port feeds them, so the engine never reads a missing plane.
    float* engineInputs;
    std::atomic<int> asioFadeState;
    OutputFade fade;
    ASIOChannelInfo channelInfos[kTableSize];
    // Buffer switches made; Stop sees from it whether the driver still
    // calls back.
    std::atomic<unsigned> switches;
    // The engine's entry, taken from the play run's client at Start.
    dorve::exports::DoSample doSample;
};

AsioDriverState device;
std::atomic<bool> deviceTaken{false};

void ResetDevice()
{
    device.driverInfo = ASIODriverInfo{};
    device.inputChannels = device.outputChannels = 0;
    device.minSize = device.maxSize = device.preferredSize = device.granularity = 0;
    device.sampleRate = 0.0;
    device.postOutput = false;
    device.inputLatency = device.outputLatency = 0;
    device.inputBuffers = device.outputBuffers = 0;
    std::memset(device.bufferInfos, 0, sizeof device.bufferInfos);
    std::memset(device.planes, 0, sizeof device.planes);
    device.inputPair1 = device.inputPair2 = device.outputPlanes = device.engineInputs = nullptr;
    device.doSample = nullptr;
    device.asioFadeState.store(0);
    device.fade.Restart();
    std::memset(device.channelInfos, 0, sizeof device.channelInfos);
}

void ApplyFade(int frames) noexcept
{
    float* left = device.outputPlanes;
    const int fadeState = device.asioFadeState.load(std::memory_order_relaxed);
    if (fadeState == kFadeOut) {
        device.fade.Apply(left, left + frames, frames);
        if (device.fade.Silent())
            device.asioFadeState.store(kSilent, std::memory_order_relaxed);
    } else if (fadeState == kSilent) {
        std::memset(left, 0, sizeof(float) * static_cast<std::size_t>(frames) * 2);
    }
}

ASIOTime* AsioBufferSwitchTimeInfo(ASIOTime*, int bufferIndex, int) noexcept
{
    const int n = device.preferredSize;
    const int half = bufferIndex & 1;
    RenderBlock(device.doSample, device.engineInputs, device.outputPlanes, n, kAsioOutputRange);
    ApplyFade(n);
    const int entries = device.inputBuffers + device.outputBuffers;
    for (int k = 0; k < entries; ++k) {
        float* plane = device.planes[k];
        if (plane == nullptr)
            continue;
        void* buffer = device.bufferInfos[k].buffers[half];
        const int type = device.channelInfos[k].type;
        if (device.bufferInfos[k].isInput)
            ConvertFromDriver(type, buffer, plane, n);
        else
            ConvertToDriver(type, plane, buffer, n);
    }
    if (device.postOutput)
        AsioHost::OutputReady();
    device.switches.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
}

void AsioBufferSwitch(int bufferIndex, int directProcess)
{
    ASIOTime none{};
    AsioBufferSwitchTimeInfo(&none, bufferIndex, directProcess);
}

ASIOTime* AsioBufferSwitchTimeInfoEntry(ASIOTime* params, int bufferIndex, int directProcess)
{
    return AsioBufferSwitchTimeInfo(params, bufferIndex, directProcess);
}

void AsioSampleRateDidChange(double)
{
}

int AsioMessage(int selector, int value, void*, double*)
{
    switch (selector) {
    case kSelectorSupported:
        return value == kEngineVersion || value == kResetRequest || value == kResyncRequest
                       || value == kLatenciesChanged || value == kSupportsTimeInfo
                       || value == kSupportsTimeCode || value == 9
                   ? 1
                   : 0;
    case kEngineVersion:
        return 2;
    case kResetRequest:
        // Shown by the user-interface thread; the driver's thread never
        // waits on the performer.
        platform::PostMessageId(kIdsOutputFailed);
        return 1;
    case kResyncRequest:
    case kLatenciesChanged:
    case kSupportsTimeInfo:
        return 1;
    default:
        return 0;
    }
}

// Makes what the engine needs on this thread (its worker team) before the
// first buffer is due: a block of 0 frames.
void AsioAudioThreadStarted()
{
    RenderBlock(device.doSample, device.engineInputs, device.outputPlanes, 0, kAsioOutputRange);
}

const ASIOCallbacks kCallbacks{AsioBufferSwitch, AsioSampleRateDidChange, AsioMessage,
                               AsioBufferSwitchTimeInfoEntry, AsioAudioThreadStarted};

int NonEmptyCount(const std::string& a, const std::string& b, const std::string& c)
{
    return static_cast<int>(!a.empty()) + static_cast<int>(!b.empty())
           + static_cast<int>(!c.empty());
}

} // namespace

CASIOOut::~CASIOOut()
{
    Close();
}

int CASIOOut::Open(int, const std::string& deviceName, const std::string& in1Name,
                   const std::string& in2Name, const std::string& outName)
{
    failure.clear();
    if (state != kClosed)
        return kIdsOutputPrepareFailed;
    // The device state is the process's: a second open output would take
    // the driver from under the first.
    if (deviceTaken.exchange(true))
        return kIdsOutputPrepareFailed;
    ownsDevice = true;
    ResetDevice();
    if (OpenSteps(deviceName, in1Name, in2Name, outName) != 0)
        return FailOpen();
    state = kOpen;
    return 0;
}

int CASIOOut::FailOpen()
{
    AsioHost::DisposeBuffers();
    // No driver stays current, so the later Close calls nothing on it.
    AsioHost::Exit();
    workBuffer.reset();
    state = kFailed;
    return kIdsOutputPrepareFailed;
}

int CASIOOut::Refuse(std::wstring reason)
{
    failure = std::move(reason);
    return -1;
}

int CASIOOut::OpenSteps(const std::string& deviceName, const std::string& in1Name,
                        const std::string& in2Name, const std::string& outName)
{
    if (!EnsureAsioDriverList())
        return -1;
    AsioDriverList& list = *TheAsioDriverList();
    const int count = list.GetCount();
    if (count < 0 || count > kMaxDrivers)
        return -1;
    char names[kMaxDrivers][kAsioNameBytes];
    list.GetNames(names, count);
    int position = -1;
    for (int i = 0; i < count && position < 0; ++i) {
        if (deviceName == names[i])
            position = i;
    }
    if (position < 0)
        return Refuse(FormatHostString(kIdsDriverNotFound, {platform::FromUtf8(deviceName)}));
    if (!AsioLoadDriver(names[position], position))
        return -1;
    if (AsioHost::Init(&device.driverInfo) != 0) {
        // The driver says why, in its own words (the JACK driver: that its
        // server is not running).
        const ASIODriverInfo& info = device.driverInfo;
        return Refuse(platform::FromUtf8(
            std::string(info.errorMessage, strnlen(info.errorMessage, sizeof info.errorMessage))));
    }
    if (AsioHost::GetBufferSize(&device.minSize, &device.maxSize, &device.preferredSize,
                                &device.granularity)
        != 0)
        return -1;
    if (device.preferredSize < kMinBufferFrames || device.preferredSize > kMaxBufferFrames)
        return Refuse(FormatHostString(kIdsBufferSizeRange, {std::to_wstring(kMinBufferFrames),
                                                             std::to_wstring(kMaxBufferFrames)}));
    if (AsioHost::GetSampleRate(&device.sampleRate) != 0)
        return -1;
    if (device.sampleRate != 48000.0) {
        if (AsioHost::CanSampleRate(48000.0) != 0 || AsioHost::SetSampleRate48000() != 0
            || AsioHost::GetSampleRate(&device.sampleRate) != 0 || device.sampleRate != 48000.0)
            return Refuse(LoadHostString(kIdsRateRefused));
    }
    if (AsioHost::GetChannels(&device.inputChannels, &device.outputChannels) != 0)
        return -1;
    const int usedInputs = std::clamp(device.inputChannels, 0, kMaxInputs);
    const int usedOutputs = std::clamp(device.outputChannels, 0, kMaxOutputs);
    for (int k = 0; k < usedInputs + usedOutputs; ++k) {
        ASIOChannelInfo& info = device.channelInfos[k];
        info.isInput = k < usedInputs;
        info.channel = info.isInput ? k : k - usedInputs;
        if (AsioHost::GetChannelInfo(&info) != 0)
            return -1;
        info.name[sizeof info.name - 1] = '\0';
    }

    // Ports: pairs of channels from an even channel on, named by their
    // first channel; an empty name uses no port.
    Ports ports;
    int matched = 0;
    for (int l = 0; l < usedInputs; l += 2) {
        const char* name = device.channelInfos[l].name;
        const bool last = l == usedInputs - 1;
        if (!in1Name.empty() && in1Name == name) {
            if (last)
                return -1;
            ports.input1 = l;
            ++matched;
        }
        if (!in2Name.empty() && in2Name == name) {
            if (last)
                return -1;
            ports.input2 = l;
            ++matched;
        }
    }
    const int matchedInputs = matched;
    for (int l = 0; l < usedOutputs; l += 2) {
        if (!outName.empty() && outName == device.channelInfos[usedInputs + l].name) {
            if (l == usedOutputs - 1)
                return -1;
            ports.output = l;
            ++matched;
        }
    }
    for (const auto& [name, port] :
         {std::pair{&in1Name, ports.input1}, {&in2Name, ports.input2}, {&outName, ports.output}}) {
        if (!name->empty() && port < 0)
            return Refuse(FormatHostString(kIdsPortNotFound, {platform::FromUtf8(*name)}));
    }
    if (matched != NonEmptyCount(in1Name, in2Name, outName))
        return -1;

    device.postOutput = AsioHost::OutputReady() == 0;

    const std::size_t n = static_cast<std::size_t>(device.preferredSize);
    workBuffer.reset(new (std::nothrow) float[6 * n]());
    if (!workBuffer)
        return -1;
    device.outputPlanes = workBuffer.get();
    device.engineInputs = workBuffer.get() + 2 * n;
    device.inputPair1 = matchedInputs >= 1 ? device.engineInputs : nullptr;
    device.inputPair2 = matchedInputs >= 2 ? device.engineInputs + 2 * n : nullptr;
    return CreateBuffers(ports);
}

int CASIOOut::CreateBuffers(const Ports& ports)
{
    // Buffers only for the ports the run uses, the output pair and the
    // live inputs' pairs: a driver plays into and records from every
    // channel it has a buffer for (JACK connects its port to the server's,
    // PipeWire opens the sink or source behind it). Silence written into
    // the other outputs would still take them from whatever else plays
    // there, or close a loop through a monitor that feeds a live input;
    // and a source read from a file, or a driver's other inputs, must not
    // record.
    int entries = 0;
    auto addEntry = [&](bool isInput, int channel) {
        device.bufferInfos[entries].isInput = isInput;
        device.bufferInfos[entries].channelNum = channel;
        device.bufferInfos[entries].buffers[0] = device.bufferInfos[entries].buffers[1] = nullptr;
        ++entries;
    };
    // In channel order; a port that both inputs name, once.
    const int lower = std::min(ports.input1, ports.input2);
    const int upper = std::max(ports.input1, ports.input2);
    auto addInputPair = [&](int port) {
        addEntry(true, port);
        addEntry(true, port + 1);
    };
    if (lower >= 0 && lower != upper)
        addInputPair(lower);
    if (upper >= 0)
        addInputPair(upper);
    device.inputBuffers = entries;
    if (ports.output >= 0) {
        addEntry(false, ports.output);
        addEntry(false, ports.output + 1);
    }
    device.outputBuffers = entries - device.inputBuffers;
    if (AsioHost::CreateBuffers(device.bufferInfos, entries, device.preferredSize, &kCallbacks)
        != 0)
        return -1;
    const std::size_t n = static_cast<std::size_t>(device.preferredSize);
    std::memset(device.planes, 0, sizeof device.planes);
    for (int k = 0; k < entries; ++k) {
        ASIOChannelInfo& info = device.channelInfos[k];
        info.channel = device.bufferInfos[k].channelNum;
        info.isInput = device.bufferInfos[k].isInput;
        if (AsioHost::GetChannelInfo(&info) != 0)
            return -1;
        if (k + 1 >= entries)
            continue;
        const int channel = info.channel;
        if (!info.isInput && channel == ports.output) {
            device.planes[k] = device.outputPlanes;
            device.planes[k + 1] = device.outputPlanes + n;
        }
        if (info.isInput && channel == ports.input1) {
            device.planes[k] = device.inputPair1;
            device.planes[k + 1] = device.inputPair1 + n;
        }
        if (info.isInput && channel == ports.input2) {
            // With input 1 not live, input 2 feeds the engine's first pair.
            float* pair = device.inputPair2 != nullptr ? device.inputPair2 : device.inputPair1;
            device.planes[k] = pair;
            device.planes[k + 1] = pair + n;
        }
    }
    device.fade.Restart();
    return AsioHost::GetLatencies(&device.inputLatency, &device.outputLatency) != 0 ? -1 : 0;
}

int CASIOOut::Start()
{
    device.doSample = ActiveDoSample();
    if (state != kOpen || device.doSample == nullptr) {
        state = kFailed;
        return kIdsOutputPrepareFailed;
    }
    device.asioFadeState.store(kFadeRunning);
    int result = -1;
    try {
        result = AsioHost::Start();
    } catch (...) {
        result = -1;
    }
    if (result != 0) {
        state = kFailed;
        return kIdsOutputPrepareFailed;
    }
    state = kRunning;
    return 0;
}

int CASIOOut::Stop()
{
    if (state != kRunning) {
        state = kFailed;
        return kIdsOutputPrepareFailed;
    }
    state = kStopping;
    device.asioFadeState.store(kFadeOut);
    for (int i = 0; i < kStopPolls; ++i) {
        if (device.asioFadeState.load() == kSilent)
            break;
        const unsigned before = device.switches.load(std::memory_order_relaxed);
        std::this_thread::sleep_for(kStopPoll);
        // A driver that made no buffer switch in a whole poll (longer than
        // the largest accepted block) has stopped calling back, and no
        // fade will come.
        if (device.switches.load(std::memory_order_relaxed) == before)
            break;
    }
    AsioHost::Stop();
    return 0;
}

int CASIOOut::Close()
{
    if (!ownsDevice)
        return 0;
    if (state == kRunning)
        AsioHost::Stop();
    AsioHost::DisposeBuffers();
    AsioHost::Exit();
    workBuffer.reset();
    DeleteAsioDriverList();
    ResetDevice();
    state = kClosed;
    ownsDevice = false;
    deviceTaken.store(false);
    return 0;
}
