#pragma once
// Thread priorities as the host uses them.

namespace platform {

// Lowers the calling thread a step below the process's normal priority, for
// background work such as writing a recording; false when refused.
bool SetCurrentThreadBelowNormal();

} // namespace platform
