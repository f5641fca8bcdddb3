#pragma once
// The JACK library's own printing, taken over: by default it writes its
// errors and notes to standard error ("jack server is not running or
// cannot be started" and more at each start without a server). The driver
// keeps the library's last error instead, to report it when a failure has
// no better text, and drops its notes.

#include <string>

namespace platform::drivers {

// Installs the handlers once per process, before the driver first calls
// the library. The library keeps them to the end, so the driver's library
// stays loaded from then on.
void TakeOverJackMessages() noexcept;

// The library's last error since the last call, "" when none; clears it.
std::string TakeJackError();

} // namespace platform::drivers
