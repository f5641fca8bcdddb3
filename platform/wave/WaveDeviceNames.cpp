#include "WaveDeviceNames.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <cstring>

namespace platform::wave {
namespace {

// Names of the PCM devices whose direction is `ioid` or both.
std::vector<std::string> DeviceNames(const char* ioid)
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

} // namespace

std::vector<std::string> OutputDeviceNames()
{
    return DeviceNames("Output");
}

std::vector<std::string> InputDeviceNames()
{
    return DeviceNames("Input");
}

} // namespace platform::wave
