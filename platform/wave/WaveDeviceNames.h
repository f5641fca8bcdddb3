#pragma once
// The wave devices of the machine: ALSA's PCM devices as its name hints
// list them, each named by the name that opens it, with ALSA's "default"
// device first whenever it opens and the "null" device last. A device that can
// play is an output device, one that can record an input device; ids count
// from 0 in this order.

#include <string>
#include <vector>

namespace platform::wave {

std::vector<std::string> OutputDeviceNames();
std::vector<std::string> InputDeviceNames();

} // namespace platform::wave
