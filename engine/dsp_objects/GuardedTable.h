#pragma once
// A cyclic table of N values stored with copies of its last eight values
// before it and its first eight after it, so that B[m] is the value at
// position (m - 8) modulo N for m from 0 to N + 15: both reads below run
// past either end without a wrap test per tap. Shared by the wave tables
// and the wavetable oscillator; the reads run on the audio thread.

#include "engine/core/LookupTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace DSP_OBJECTS {

// Readers per loop from which a parallel loop pays for its fork: below it
// the loop runs on the calling thread (figures from WaveTableBenchmarks).
inline constexpr int kMinForkLinearReads = 1024;
inline constexpr int kMinForkSincReads = 128;

// A block of count + 16 floats, 16-byte aligned, laid out as above; null
// when it cannot be allocated. The values are copied.
float* MakeGuardedTable(const float* values, int count) noexcept;

// The slow path of WrapPosition: positions outside [0, length), including
// huge and non-finite ones, which restart at 0.
float WrapOutside(float x, float length) noexcept;

// Brings a position into [0, length) by a whole multiple of the length.
[[gnu::always_inline]] inline float WrapPosition(float x, float length) noexcept
{
    if (x >= 0.0f && x < length)
        return x;
    return WrapOutside(x, length);
}

// The integer part of a position in [0, N], kept within `limit`: for a
// table too long for float positions to be exact, N as a float may lie
// above N, and the read must still stay inside the guards.
[[gnu::always_inline]] inline int TablePositionIndex(float position, int limit) noexcept
{
    return static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(position), limit));
}

// Linear interpolation between the values at positions k and k + 1, with
// p in [0, N] and k the integer part of p.
[[gnu::always_inline]] inline float ReadLinear(const float* table, int lengthInt, float p) noexcept
{
    const float q = p + 8.0f;
    const int i = TablePositionIndex(q, lengthInt + 7);
    const float a = q - static_cast<float>(i);
    const float upper = table[i + 1] * a;
    return static_cast<float>(static_cast<double>(table[i]) * (1.0 - static_cast<double>(a))
                              + static_cast<double>(upper));
}

// Sixteen taps at positions k - 8 to k + 7, each weighted by the windowed
// sinc at its distance from p in samples, read from the kernel table with
// linear interpolation between entries; p in [0, N].
[[gnu::always_inline]] inline float ReadSinc(const float* table, const LookupTable& sinc,
                                             int lengthInt, float p) noexcept
{
    const int k = TablePositionIndex(p, lengthInt);
    const float* kernel = sinc.data;
    float sum = 0.0f;
    for (int j = k; j < k + 16; ++j) {
        const float x = std::fabs((static_cast<float>(j) - 8.0f - p) * sinc.scale);
        float weight = 0.0f;
        if (x < sinc.nFloat) {
            const int m = static_cast<int>(x);
            const double f = static_cast<double>(x - static_cast<float>(m));
            weight = static_cast<float>(static_cast<double>(kernel[m]) * (1.0 - f)
                                        + static_cast<double>(kernel[m + 1]) * f);
        }
        sum = sum + weight * table[j];
    }
    return sum;
}

} // namespace DSP_OBJECTS
