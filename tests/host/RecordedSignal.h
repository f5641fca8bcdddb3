#pragma once
// The signal the recorder tests feed, as the render routine hands blocks
// over, and what a file must hold of it.

#include "host/core/CCachedWavFileIO.h"
#include "support/WavFileView.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

// A signal whose 16-bit recording is known exactly: k / 32768 for integer
// k, so the stored value is k (32767 limited to 32766).
inline float Left(int i)
{
    return static_cast<float>((i * 7919) % 65535 - 32767) / 32768.0f;
}

inline float Right(int i)
{
    return static_cast<float>(32767 - (i * 10007) % 65535) / 32768.0f;
}

inline std::int16_t Expected16(float x)
{
    const int k = static_cast<int>(x * 32768.0f);
    return static_cast<std::int16_t>(k > 32766 ? 32766 : k);
}

// Feeds `frames` frames of the signal in blocks of `block` frames.
inline void Feed(CCachedWavFileIO& recorder, int frames, int block, int first = 0)
{
    std::vector<float> planes;
    for (int start = 0; start < frames; start += block) {
        const int n = std::min(block, frames - start);
        planes.assign(2 * n, 0.0f);
        for (int i = 0; i < n; ++i) {
            planes[i] = Left(first + start + i);
            planes[n + i] = Right(first + start + i);
        }
        recorder.StoreBlock(planes.data(), n);
    }
}

// How many frames from the first on the interleaved samples hold exactly
// as `expected` makes the fed ones.
template <typename Sample, typename Expected>
int LeadingFramesAsFed(const std::vector<Sample>& samples, Expected expected)
{
    int i = 0;
    while (2u * i + 1 < samples.size() && samples[2 * i] == expected(Left(i))
           && samples[2 * i + 1] == expected(Right(i)))
        ++i;
    return i;
}

// How many frames from the first on the file's data holds exactly as fed.
inline int FramesAsFed(const WavFileView& file, int kind)
{
    if (kind == CCachedWavFileIO::kInt16)
        return LeadingFramesAsFed(file.Int16Samples(), Expected16);
    return LeadingFramesAsFed(file.Float32SampleBits(),
                              [](float x) { return std::bit_cast<std::uint32_t>(x); });
}
