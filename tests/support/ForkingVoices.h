#pragma once
// A wavetable oscillator with enough windowed-sinc voices that its loop
// forks the OpenMP team on every sample whenever the team has more than
// one thread: the smallest network that runs parallel regions.

#include "Network.h"

// Adds the oscillator and its voices, each patched into the input `prop`
// of `object` with a gain that keeps their sum within [-1, 1].
void AddForkingVoices(Network& net, int object, const wchar_t* prop);
