/*
 * Presents a JACK client as a driver with double buffers. The calls need the order init,
 * createBuffers, start; JACK's thread then enters through ProcessThunk, and Process hands the port
 * buffers to the adapter, which reaches the host through BlockSwitchThunk. The atomics running,
 * callbacks, serverGone and resetRequested carry state between the threads, while plain fields the
 * cycle uses are prepared before activation. When the server goes away, ShutdownThunk sets flags
 * and asks the host for a reset; the client itself is closed later by stop, disposeBuffers or the
 * destructor.
 */
#include "JackAsioDriver.h"

#include "JackChannelNames.h"
#include "JackMessages.h"

#include "platform/DynamicLibrary.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::drivers {
namespace {

constexpr const char* kClientName = "PELTAN";
constexpr const char* kDriverName = "JACK";
constexpr int kDriverVersion = 1;

// The JACK library maps the servers' shared registry and builds its globals
// once per load and never gives them back when it is unloaded. The host
// creates this driver for every play run and releases it after, so each
// run would leave another mapping and more memory behind; the library
// stays loaded for the life of the process instead, from the moment the
// driver is first loaded, and its state serves every later run.
[[maybe_unused]] const int jackLibraryKept = platform::KeepLoadedForProcess(
    reinterpret_cast<const void*>(&jack_client_open));

// Cuts the text to size - 1 bytes and ends it with a zero, so a 32-byte name holds at most 31
// bytes. `size` must not be 0, since size - 1 would wrap.
void CopyText(char* to, std::size_t size, const std::string& text)
{
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

// `direction` is seen from the port: a capture device feeds the clients, so its ports are outputs
// in JACK's terms.
std::vector<std::string> PhysicalPorts(jack_client_t* client, unsigned long direction)
{
    std::vector<std::string> names;
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                        JackPortIsPhysical | direction);
    if (ports == nullptr)
        return names;
    for (const char** p = ports; *p != nullptr; ++p)
        names.emplace_back(*p);
    jack_free(static_cast<void*>(ports));
    return names;
}

} // namespace

// {18F2BD93-BAEA-4D7C-A7A7-1927979867D8}
const asio::ClassId JackAsioDriver::kClassId{
    0x18F2BD93, 0xBAEA, 0x4D7C, {0xA7, 0xA7, 0x19, 0x27, 0x97, 0x98, 0x67, 0xD8}};

// Cycles must have ended before the buffers go, and ports are unregistered while the client still
// exists, hence the order stop, dispose, close.
JackAsioDriver::~JackAsioDriver()
{
    if (started)
        stop();
    disposeBuffers();
    CloseClient();
}

void JackAsioDriver::CloseClient()
{
    if (client != nullptr)
        jack_client_close(client);
    client = nullptr;
}

void JackAsioDriver::SetError(const char* text)
{
    CopyText(errorText, sizeof errorText, text);
}

bool JackAsioDriver::init(void*)
{
    if (client != nullptr)
        return true;
    TakeOverJackMessages();
    TakeJackError();
    jack_status_t status{};
    client = jack_client_open(kClientName, JackNoStartServer, &status);
    if (client == nullptr) {
        if ((status & JackServerFailed) != 0) {
            SetError("JACKサーバが起動していません");
        } else {
            // The library's own line, when it gave one, says what went wrong.
            const std::string reason = TakeJackError();
            SetError(reason.empty() ? "JACKサーバに接続できませんでした"
                                    : ("JACKサーバに接続できませんでした：" + reason).c_str());
        }
        return false;
    }
    try {
        // A port's position in these lists is its channel number, so createBuffers and start index
        // them by channel. A JACK output port is an input channel for the host, and the reverse.
        captureNames = PhysicalPorts(client, JackPortIsOutput);
        playbackNames = PhysicalPorts(client, JackPortIsInput);
        captureChannelNames = ChannelNames(captureNames);
        playbackChannelNames = ChannelNames(playbackNames);
    } catch (const std::bad_alloc&) {
        SetError("メモリ不足です");
        CloseClient();
        return false;
    }
    if (jack_set_process_callback(client, ProcessThunk, this) != 0) {
        SetError("JACKサーバがドライバのコールバックを受け付けませんでした");
        jack_client_close(client);
        client = nullptr;
        return false;
    }
    jack_on_info_shutdown(client, ShutdownThunk, this);
    return true;
}

void JackAsioDriver::getDriverName(char name[32])
{
    CopyText(name, 32, kDriverName);
}

int JackAsioDriver::getDriverVersion()
{
    return kDriverVersion;
}

void JackAsioDriver::getErrorMessage(char message[124])
{
    CopyText(message, 124, errorText);
}

int JackAsioDriver::start()
{
    if (client == nullptr || callbacks.load() == nullptr || serverGone.load())
        return asio::kAsioNotPresent;
    if (started)
        return asio::kAsioOk;
    adapter.Restart();
    warmedUp = false;
    // Taken without the adapter's added latency, so if the adapter adds any, the first NoteLatency
    // call sees a difference and can tell the host.
    notedLatency = static_cast<int>(jack_get_buffer_size(client));
    // Set before jack_activate, because cycles may begin before that call returns. The release
    // pairs with the acquire in Process and makes the resets above visible there.
    running.store(true, std::memory_order_release);
    if (jack_activate(client) != 0) {
        running.store(false);
        return asio::kAsioHardwareFault;
    }
    // Set before the connections are made, so that the stop() below does its work if one of them
    // fails.
    started = true;
    // JACK connects only ports of an active client, so this follows the activation. The source
    // comes first in jack_connect: the physical port for an input, our own port for an output.
    for (const Channel& c : channels) {
        const char* own = jack_port_name(c.port);
        const int result =
            c.isInput ? jack_connect(client,
                                     captureNames[static_cast<std::size_t>(c.channel)].c_str(), own)
                      : jack_connect(client, own,
                                     playbackNames[static_cast<std::size_t>(c.channel)].c_str());
        // EEXIST means the two ports are already connected, which is the wanted state.
        if (result != 0 && result != EEXIST) {
            stop();
            return asio::kAsioHardwareFault;
        }
    }
    return asio::kAsioOk;
}

int JackAsioDriver::stop()
{
    if (!started)
        return asio::kAsioOk;
    // Cleared first, so that a cycle beginning after this plays silence and does not call the
    // host.
    running.store(false, std::memory_order_release);
    started = false;
    // Returns once the client's thread has left its last cycle. With the
    // server gone only closing the client ends that thread.
    if (serverGone.load())
        CloseClient();
    else
        jack_deactivate(client);
    return asio::kAsioOk;
}

int JackAsioDriver::getChannels(int* inputs, int* outputs)
{
    if (client == nullptr)
        return asio::kAsioNotPresent;
    *inputs = static_cast<int>(captureNames.size());
    *outputs = static_cast<int>(playbackNames.size());
    return asio::kAsioOk;
}

int JackAsioDriver::getLatencies(int* input, int* output)
{
    if (client == nullptr)
        return asio::kAsioNotPresent;
    const int period = static_cast<int>(jack_get_buffer_size(client));
    *input = period;
    *output = period + adapter.AddedLatency();
    return asio::kAsioOk;
}

int JackAsioDriver::getBufferSize(int* minSize, int* maxSize, int* preferred, int* granularity)
{
    if (client == nullptr)
        return asio::kAsioNotPresent;
    // Any block runs over any period; the server's period costs the least
    // work per cycle.
    *minSize = 1;
    *maxSize = PeriodAdapter::kMaxPeriod;
    *preferred = static_cast<int>(jack_get_buffer_size(client));
    *granularity = 1;
    return asio::kAsioOk;
}

int JackAsioDriver::canSampleRate(double rate)
{
    if (client == nullptr)
        return asio::kAsioNotPresent;
    return rate == static_cast<double>(jack_get_sample_rate(client)) ? asio::kAsioOk
                                                                     : asio::kAsioNoClock;
}

int JackAsioDriver::getSampleRate(double* rate)
{
    if (client == nullptr)
        return asio::kAsioNotPresent;
    *rate = static_cast<double>(jack_get_sample_rate(client));
    return asio::kAsioOk;
}

int JackAsioDriver::setSampleRate(double rate)
{
    // A client cannot change the server's rate; it can only agree with it.
    return canSampleRate(rate);
}

int JackAsioDriver::getChannelInfo(asio::ASIOChannelInfo* info)
{
    if (client == nullptr)
        return asio::kAsioNotPresent;
    const std::vector<std::string>& names = info->isInput ? captureChannelNames
                                                          : playbackChannelNames;
    if (info->channel < 0 || static_cast<std::size_t>(info->channel) >= names.size())
        return asio::kAsioInvalidParameter;
    // Both directions number their channels from 0, so direction and number must both match.
    // Before createBuffers `channels` is empty and the channel counts as inactive.
    info->isActive = std::any_of(channels.begin(), channels.end(), [&](const Channel& c) {
        return c.isInput == (info->isInput != 0) && c.channel == info->channel;
    });
    info->channelGroup = 0;
    info->type = asio::kFloat32LSB;
    CopyText(info->name, sizeof info->name, names[static_cast<std::size_t>(info->channel)]);
    return asio::kAsioOk;
}

// Sets up the buffers, ports, pointer arrays and adapter ahead of the audio thread.
// `hostCallbacks` is kept as a pointer, not copied, so the host's record must stay alive until
// disposeBuffers.
int JackAsioDriver::createBuffers(asio::ASIOBufferInfo* infos, int count, int frames,
                                  const asio::ASIOCallbacks* hostCallbacks)
{
    if (client == nullptr || serverGone.load())
        return asio::kAsioNotPresent;
    // A non-null `callbacks` marks that buffers exist; they must be disposed of before new ones
    // are made.
    if (callbacks.load() != nullptr || started)
        return asio::kAsioInvalidMode;
    if (infos == nullptr || count < 0 || hostCallbacks == nullptr || frames < 1
        || frames > PeriodAdapter::kMaxPeriod)
        return asio::kAsioInvalidParameter;
    // The whole request is checked before a port is registered, so a bad entry leaves nothing to
    // undo.
    for (int i = 0; i < count; ++i) {
        const std::vector<std::string>& names = infos[i].isInput ? captureNames : playbackNames;
        if (infos[i].channelNum < 0
            || static_cast<std::size_t>(infos[i].channelNum) >= names.size())
            return asio::kAsioInvalidParameter;
    }
    std::vector<PeriodAdapter::Halves> inputHalves, outputHalves;
    try {
        // One block holds both halves of all channels. Entry i starts at i * 2 * frames: for 256
        // frames, entry 1 has its halves at 512 and 768. The vector must not be resized while the
        // host and the adapter hold these pointers.
        halfBuffers.assign(static_cast<std::size_t>(count) * 2 * static_cast<std::size_t>(frames),
                           0.0f);
        channels.reserve(static_cast<std::size_t>(count));
        inputHalves.reserve(static_cast<std::size_t>(count));
        outputHalves.reserve(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        halfBuffers.clear();
        return asio::kAsioNoMemory;
    }
    for (int i = 0; i < count; ++i) {
        const bool isInput = infos[i].isInput != 0;
        // Port names count from 1: input channel 0 becomes "in_1". Listing a channel twice repeats
        // its port name, which JACK refuses, and the call ends with kAsioHardwareFault.
        const std::string portName = std::string(isInput ? "in_" : "out_")
                                     + std::to_string(infos[i].channelNum + 1);
        jack_port_t* port = jack_port_register(client, portName.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                               isInput ? JackPortIsInput : JackPortIsOutput, 0);
        if (port == nullptr) {
            disposeBuffers();
            return asio::kAsioHardwareFault;
        }
        float* first = halfBuffers.data() + static_cast<std::size_t>(i) * 2 * frames;
        channels.push_back({isInput, infos[i].channelNum, port});
        (isInput ? inputHalves : outputHalves).push_back({{first, first + frames}});
        infos[i].buffers[0] = first;
        infos[i].buffers[1] = first + frames;
    }
    try {
        cycleInputs.assign(inputHalves.size(), nullptr);
        cycleOutputs.assign(outputHalves.size(), nullptr);
    } catch (const std::bad_alloc&) {
        disposeBuffers();
        return asio::kAsioNoMemory;
    }
    if (!adapter.Prepare(inputHalves, outputHalves, frames)) {
        disposeBuffers();
        return asio::kAsioNoMemory;
    }
    resetRequested.store(false);
    // The null checks come first because the later terms call through the pointer. The host must
    // both know the selector and answer 1 to it; otherwise bufferSwitch is used.
    timeInfoMode = hostCallbacks->asioMessage != nullptr
                   && hostCallbacks->bufferSwitchTimeInfo != nullptr
                   && hostCallbacks->asioMessage(asio::kSelectorSupported, asio::kSupportsTimeInfo,
                                                 nullptr, nullptr)
                          == 1
                   && hostCallbacks->asioMessage(asio::kSupportsTimeInfo, 0, nullptr, nullptr) == 1;
    latencyNotices = hostCallbacks->asioMessage != nullptr
                     && hostCallbacks->asioMessage(asio::kSelectorSupported,
                                                   asio::kLatenciesChanged, nullptr, nullptr)
                            == 1;
    // Stored last: from here on start accepts the buffers and a lost server can reach the host.
    callbacks.store(hostCallbacks);
    return asio::kAsioOk;
}

int JackAsioDriver::disposeBuffers()
{
    if (started)
        stop();
    if (serverGone.load()) {
        // The client's threads may still be ending: only closing the
        // client waits for them.
        CloseClient();
    } else if (client != nullptr) {
        for (const Channel& c : channels)
            jack_port_unregister(client, c.port);
    }
    // Read before `callbacks` is cleared below. It decides just the result; the clean-up runs
    // either way, which createBuffers relies on when it fails halfway.
    const bool hadBuffers = callbacks.load() != nullptr;
    channels.clear();
    halfBuffers.clear();
    cycleInputs.clear();
    cycleOutputs.clear();
    adapter.Release();
    callbacks.store(nullptr);
    return hadBuffers ? asio::kAsioOk : asio::kAsioInvalidMode;
}

int JackAsioDriver::outputReady()
{
    // Outputs are handed to the server when the host's callback returns.
    return asio::kAsioOk;
}

int JackAsioDriver::ProcessThunk(jack_nframes_t frames, void* self)
{
    // The JACK library ends the client's thread with an asynchronous cancel
    // when the client is deactivated or closed, wherever the thread is. In
    // the middle of a block that would unwind through the engine and its
    // parallel team, which cannot be unwound; so the cancel waits for the
    // end of the block and takes effect here, between blocks.
    int cancelState = PTHREAD_CANCEL_ENABLE;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &cancelState);
    const int result = static_cast<JackAsioDriver*>(self)->Process(frames);
    pthread_setcancelstate(cancelState, nullptr);
    return result;
}

void JackAsioDriver::ShutdownThunk(jack_status_t, const char*, void* self)
{
    auto* driver = static_cast<JackAsioDriver*>(self);
    // Set before the host hears of the loss, so that a stop or disposeBuffers made in answer
    // closes the client instead of deactivating it.
    driver->serverGone.store(true);
    driver->running.store(false);
    driver->RequestReset();
}

void JackAsioDriver::RequestReset() noexcept
{
    const asio::ASIOCallbacks* host = callbacks.load();
    // The exchange lets one request through per set of buffers; createBuffers clears the flag
    // again.
    if (host != nullptr && !resetRequested.exchange(true))
        host->asioMessage(asio::kResetRequest, 0, nullptr, nullptr);
}

void JackAsioDriver::SilenceOutputs(jack_nframes_t frames) noexcept
{
    // JACK does not clear an output port's buffer for the client, so leaving it unwritten could
    // play stale data.
    for (const Channel& c : channels) {
        if (!c.isInput)
            std::memset(jack_port_get_buffer(c.port, frames), 0, frames * sizeof(float));
    }
}

void JackAsioDriver::BlockSwitchThunk(void* self, int bufferIndex)
{
    auto* driver = static_cast<JackAsioDriver*>(self);
    // Relaxed is enough here: the pointer was stored before `running`, which Process has already
    // read with acquire.
    const asio::ASIOCallbacks* host = driver->callbacks.load(std::memory_order_relaxed);
    if (driver->timeInfoMode) {
        driver->timeRecord = asio::ASIOTime{};
        host->bufferSwitchTimeInfo(&driver->timeRecord, bufferIndex, 1);
    } else {
        host->bufferSwitch(bufferIndex, 1);
    }
}

int JackAsioDriver::Process(jack_nframes_t frames) noexcept
{
    // Returning 0 keeps the client running even when idle; a non-zero result would make JACK drop
    // it.
    if (!running.load(std::memory_order_acquire)) {
        SilenceOutputs(frames);
        return 0;
    }
    if (!warmedUp) {
        // The first cycle lets the host make what its thread needs before
        // its first buffer, and plays silence. (libjack's thread-start hook
        // would not do: it runs on the client's notification thread too.)
        warmedUp = true;
        const asio::ASIOCallbacks* host = callbacks.load(std::memory_order_relaxed);
        if (host->audioThreadStarted != nullptr)
            host->audioThreadStarted();
        SilenceOutputs(frames);
        return 0;
    }
    // Channels are walked in the order createBuffers added them, so an input's place here matches
    // its halves in the adapter. For the entries in, out, in, cycleInputs gets entries 0 and 2 and
    // cycleOutputs gets entry 1.
    std::size_t in = 0, out = 0;
    for (const Channel& c : channels) {
        void* buffer = jack_port_get_buffer(c.port, frames);
        if (c.isInput)
            cycleInputs[in++] = static_cast<const float*>(buffer);
        else
            cycleOutputs[out++] = static_cast<float*>(buffer);
    }
    if (!adapter.Cycle(cycleInputs.data(), cycleOutputs.data(), static_cast<int>(frames),
                       BlockSwitchThunk, this))
        SilenceOutputs(frames);
    NoteLatency(frames);
    return 0;
}

void JackAsioDriver::NoteLatency(jack_nframes_t frames) noexcept
{
    // The sum moves with the server's period or the adapter's share. With notedLatency at 256, a
    // period of 256 and 128 frames added give 384: a host that takes these notices gets one
    // message, then no more until the sum changes again.
    const int latency = static_cast<int>(frames) + adapter.AddedLatency();
    if (latency == notedLatency)
        return;
    notedLatency = latency;
    if (latencyNotices)
        callbacks.load(std::memory_order_relaxed)
            ->asioMessage(asio::kLatenciesChanged, 0, nullptr, nullptr);
}

} // namespace platform::drivers

// C linkage and default visibility let CreateDriverInstance find this by its plain name. The
// caller owns the new driver, which has no JACK client until init opens one.
extern "C" __attribute__((visibility("default"))) int
DorveCreateAsioDriver(const platform::asio::ClassId* classId, platform::asio::IAsioDriver** driver)
{
    using platform::drivers::JackAsioDriver;
    if (classId == nullptr || driver == nullptr || !(*classId == JackAsioDriver::kClassId))
        return platform::asio::kClassNotAvailable;
    *driver = new (std::nothrow) JackAsioDriver;
    return *driver != nullptr ? 0 : platform::asio::kOutOfMemory;
}
