#pragma once
// The history lengths and delays of a "RESAMPLER", fixed at preparation from
// the engine rate, the inner rate limits and LATENCY. Both histories must
// reach back over the delay plus the kernel's half width at the slowest
// inner rate the limits allow.

#include "engine/core/LookupTable.h"

namespace DSP_OBJECTS {

struct ResamplerSizes {
    int inLength = 0;             // multiple of 4
    int outLength = 0;            // multiple of 4
    float fixedLatency = 0.0f;    // outer samples; used in fixed-latency mode
    float minLatencyScale = 0.0f; // outer rate × halfWidth; above 0 selects minimum-latency mode
    float halfWidth = 0.0f;       // the kernel's half width in inner samples
};

// Sizes both histories for the windowed-sinc table `sinc`. False when a
// length is not a finite number within what can be allocated: an engine
// rate of 0 or below never gives one.
bool SizeResampler(float outerRate, float minRateHz, float maxRateHz, float latencyMs,
                   const LookupTable& sinc, ResamplerSizes& sizes) noexcept;

} // namespace DSP_OBJECTS
