#include "WaveDeviceNames.h"

#include "AlsaErrorLog.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::wave {
namespace {

constexpr const char* kDefaultDevice = "default";
constexpr const char* kDiscardDevice = "null";

// Names of the PCM devices whose direction is `ioid` or both.
std::vector<std::string> HintedNames(const char* ioid)
{
    std::vector<std::string> names;
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) != 0 || hints == nullptr)
        return names;
    for (void** hint = hints; *hint != nullptr; ++hint) {
        char* name = snd_device_name_get_hint(*hint, "NAME");
        char* direction = snd_device_name_get_hint(*hint, "IOID");
        if (name != nullptr && (direction == nullptr || std::strcmp(direction, ioid) == 0))
            names.emplace_back(name);
        std::free(name);
        std::free(direction);
    }
    snd_device_name_free_hint(hints);
    return names;
}

bool Opens(const char* name, snd_pcm_stream_t stream)
{
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, name, stream, SND_PCM_NONBLOCK) != 0)
        return false;
    snd_pcm_close(pcm);
    return true;
}

// The hinted devices, ALSA's default device first whenever it opens, wherever
// the hints place it (or when they leave it out): where PipeWire or
// PulseAudio serve ALSA, "default" is their device, and it is what a
// performer's first start should play through. "null" plays nothing and
// records silence, so it comes last: a list that starts with it would make
// a first performance silent without a word.
std::vector<std::string> DeviceNames(const char* ioid, snd_pcm_stream_t stream)
{
    TakeOverAlsaErrors();
    std::vector<std::string> names = HintedNames(ioid);
    std::erase(names, kDefaultDevice);
    if (Opens(kDefaultDevice, stream))
        names.insert(names.begin(), kDefaultDevice);
    const auto discard = std::find(names.begin(), names.end(), kDiscardDevice);
    if (discard != names.end())
        std::rotate(discard, discard + 1, names.end());
    return names;
}

} // namespace

std::vector<std::string> OutputDeviceNames()
{
    return DeviceNames("Output", SND_PCM_STREAM_PLAYBACK);
}

std::vector<std::string> InputDeviceNames()
{
    return DeviceNames("Input", SND_PCM_STREAM_CAPTURE);
}

} // namespace platform::wave
