#pragma once
// The play run's output as the performer chose it: the wave devices for the
// device list's wave-device entry, else the pro-audio driver of that name
// (which CWaveAPI::Open then picks by name).

#include "host/core/CWaveAPI.h"

#include <memory>

// A new, unopened output; throws std::bad_alloc without memory.
std::unique_ptr<CWaveAPI> MakeAudioOutput(bool waveDevices);
