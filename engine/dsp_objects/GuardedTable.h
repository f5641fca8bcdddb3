#pragma once
// A cyclic table of N values stored with copies of its last eight values
// before it and its first eight after it, so that B[m] is the value at
// position (m - 8) modulo N for m from 0 to N + 15: both reads below run
// past either end without a wrap test per tap. Shared by the wave tables,
// the wavetable oscillator and the worlds' sensor table; the reads run on
// the audio thread.

#include "engine/core/AlignedFloats.h"
#include "engine/core/LookupTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include <emmintrin.h>

namespace DSP_OBJECTS {

// Reads per loop from which a parallel loop pays for its fork, below which
// the loop runs on the calling thread. From WaveTableBenchmarks
// (BM_AutoReaderCount, every loop forced to fork, two threads against
// one): a fork with its barrier costs about 5 µs, a sinc read about 46 ns
// and a linear read about 5 ns; the team first wins at about 300 sinc reads
// (256: 5 % slower, 512: 14 % faster) and 5000 linear reads (4096: 2 %
// slower, 8192: 5 % faster).
inline constexpr int kMinForkLinearReads = 6144;
inline constexpr int kMinForkSincReads = 384;

// A table shorter than this cannot feed the sixteen sinc taps; one longer
// than the maximum would take tap indices (up to N + 15) beyond an int.
inline constexpr int kMinTableValues = 17;
inline constexpr int kMaxTableValues = INT_MAX - 16;

// A block of count + 16 floats, 16-byte aligned, laid out as above; null
// when it cannot be allocated. The values are copied.
AlignedFloatPtr MakeGuardedTable(const float* values, int count) noexcept;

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
    const int i = TablePositionIndex(q, lengthInt + 8);
    const float a = q - static_cast<float>(i);
    const float upper = table[i + 1] * a;
    return static_cast<float>(static_cast<double>(table[i]) * (1.0 - static_cast<double>(a))
                              + static_cast<double>(upper));
}

// Sixteen taps at positions k - 8 to k + 7, each weighted by the windowed
// sinc at its distance from p in samples, read from the kernel table with
// linear interpolation between entries; p in [0, N]. The weights are formed
// four at a time (each in double precision, as a scalar would) and the
// sixteen products are then added one by one in tap order.
[[gnu::always_inline]] inline float ReadSinc(const float* table, const LookupTable& sinc,
                                             int lengthInt, float p) noexcept
{
    const int k = TablePositionIndex(p, lengthInt);
    const float* kernel = sinc.data;
    const __m128 scale = _mm_set1_ps(sinc.scale);
    const __m128 entries = _mm_set1_ps(sinc.nFloat);
    const __m128 position = _mm_set1_ps(p);
    const __m128 eight = _mm_set1_ps(8.0f);
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128d one = _mm_set1_pd(1.0);
    alignas(16) float products[16];
    alignas(16) int index[4];
    for (int q = 0; q < 16; q += 4) {
        const __m128 tap = _mm_cvtepi32_ps(
            _mm_add_epi32(_mm_set1_epi32(k + q), _mm_setr_epi32(0, 1, 2, 3)));
        const __m128 distance = _mm_sub_ps(_mm_sub_ps(tap, eight), position);
        const __m128 x = _mm_andnot_ps(signBit, _mm_mul_ps(distance, scale));
        // Taps whose index reaches the kernel's end (or is not a number)
        // weigh 0; their index is parked at 0 so that the loads stay inside.
        const __m128 inside = _mm_cmplt_ps(x, entries);
        const __m128 xInside = _mm_and_ps(x, inside);
        const __m128i m = _mm_cvttps_epi32(xInside);
        const __m128 f = _mm_sub_ps(xInside, _mm_cvtepi32_ps(m));
        _mm_store_si128(reinterpret_cast<__m128i*>(index), m);
        const __m128 lower = _mm_setr_ps(kernel[index[0]], kernel[index[1]], kernel[index[2]],
                                         kernel[index[3]]);
        const __m128 upper = _mm_setr_ps(kernel[index[0] + 1], kernel[index[1] + 1],
                                         kernel[index[2] + 1], kernel[index[3] + 1]);
        const __m128d f01 = _mm_cvtps_pd(f);
        const __m128d f23 = _mm_cvtps_pd(_mm_movehl_ps(f, f));
        const __m128d w01 = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(lower), _mm_sub_pd(one, f01)),
                                       _mm_mul_pd(_mm_cvtps_pd(upper), f01));
        const __m128d lower23 = _mm_cvtps_pd(_mm_movehl_ps(lower, lower));
        const __m128d upper23 = _mm_cvtps_pd(_mm_movehl_ps(upper, upper));
        const __m128d w23 = _mm_add_pd(_mm_mul_pd(lower23, _mm_sub_pd(one, f23)),
                                       _mm_mul_pd(upper23, f23));
        const __m128 weight = _mm_and_ps(_mm_movelh_ps(_mm_cvtpd_ps(w01), _mm_cvtpd_ps(w23)),
                                         inside);
        _mm_store_ps(products + q, _mm_mul_ps(weight, _mm_loadu_ps(table + k + q)));
    }
    float sum = 0.0f;
#pragma GCC unroll 16
    for (const float product : products)
        sum = sum + product;
    return sum;
}

} // namespace DSP_OBJECTS
