#pragma once
// Networks whose classes fork parallel loops, shared by the benchmarks and
// the tests that need a region forked every sample or every few samples.

#include "Network.h"

#include <vector>

// Uniform noise in [-1, 1) from `seed`, fading by 60 dB over its length:
// an impulse response.
std::vector<float> DecayingNoise(std::size_t count, unsigned seed);

// AUDIO_RECEIVE -> CONVOLVER (one element with `response`, FFT_SIZE
// `fftSize`) -> AUDIO_SEND.
void AddConvolver(Network& net, const std::vector<float>& response, int fftSize);

// A 100 ms recording table fed by a new AUDIO_RECEIVE and read by `readers`
// plain readers of the given ACCURACY at scattered positions moved by that
// input, all mixed into one new AUDIO_SEND.
void AddRecordingTableReaders(Network& net, int readers, int accuracy);
