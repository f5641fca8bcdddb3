#pragma once
// The play run's engine client: set by the play run before its output
// opens, cleared after the output is gone. The output devices take its
// DoSample entry when they start and render every block through it.

#include "client/DSPEngineClient.h"

#include <atomic>

extern std::atomic<dorve::DSPEngineClient*> activeEngineClient;

// The client's DoSample entry, or null when no engine is loaded.
dorve::exports::DoSample ActiveDoSample();
