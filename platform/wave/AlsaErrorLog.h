#pragma once
// ALSA's own error printing, taken over: by default the library writes every
// failure it meets to standard error (a screen of "ALSA lib ..." lines on a
// machine without a sound card, each time the devices are listed). The
// program keeps ALSA's last text instead, so that a device's failure can be
// reported with ALSA's reason when it matters, and nothing is printed when it
// does not.

#include <string>

namespace platform::wave {

// Installs the handler once per process; every entry into ALSA of this
// layer calls it first. Cheap after the first call.
void TakeOverAlsaErrors() noexcept;

// ALSA's last error text since the last call, "" when none; clears it.
std::string TakeAlsaError();

} // namespace platform::wave
