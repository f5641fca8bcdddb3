#pragma once
// The number range each output device takes, and the one way a rendered
// sample is brought into it: times the device's gain, then clipped, with a
// NaN (which passes any clip) made 0, so no device conversion and no
// float-to-integer cast ever meets a value outside the range. Used on the
// audio thread: everything here is inline and allocates nothing.

#include <cmath>
#include <cstdint>

struct OutputRange {
    float gain;
    float clipHigh; // 0: no clipping at all
    float clipLow;
};

// The pro-audio driver: floats within ±0.9999 (32-bit float constants).
inline constexpr OutputRange kAsioOutputRange{1.0f, 0.9999f, -0.9999f};
// The wave devices and 16-bit recordings: the 16-bit integer range less
// one step at each end.
inline constexpr OutputRange kMmeOutputRange{32768.0f, 32766.0f, -32767.0f};

// A sample already times the gain, clipped: above clip high it becomes clip
// high, then below clip low clip low.
inline float Clipped(const OutputRange& range, float x) noexcept
{
    if (x > range.clipHigh)
        x = range.clipHigh;
    if (x < range.clipLow)
        x = range.clipLow;
    return std::isnan(x) ? 0.0f : x;
}

// `count` samples brought into the range in place.
inline void BringIntoRange(const OutputRange& range, float* samples, int count) noexcept
{
    if (range.gain != 1.0f)
        for (int i = 0; i < count; ++i)
            samples[i] *= range.gain;
    if (range.clipHigh != 0.0f)
        for (int i = 0; i < count; ++i)
            samples[i] = Clipped(range, samples[i]);
}

// A sample on the 16-bit scale (already times kMmeOutputRange's gain) as
// the integer the wave devices and 16-bit recordings store: clipped to the
// range, truncated toward zero.
inline std::int16_t ToInt16Sample(float scaled) noexcept
{
    return static_cast<std::int16_t>(Clipped(kMmeOutputRange, scaled));
}
