#include "WaveDeviceNames.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::wave {
namespace {

constexpr const char* kDefaultDevice = "default";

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

// The hinted devices, with ALSA's default device first when the hints leave
// it out but it opens: where PipeWire or PulseAudio serve ALSA, "default"
// is their device, and a machine whose configuration gives it no hint
// still plays through it.
std::vector<std::string> DeviceNames(const char* ioid, snd_pcm_stream_t stream)
{
    std::vector<std::string> names = HintedNames(ioid);
    if (std::find(names.begin(), names.end(), kDefaultDevice) == names.end()
        && Opens(kDefaultDevice, stream))
        names.insert(names.begin(), kDefaultDevice);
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
