#include "WaveSource.h"

#include <cmath>
#include <cstddef>
#include <new>

namespace {

float Finite(float x)
{
    return std::isfinite(x) ? x : 0.0f;
}

// The peak as the square root of the largest square, in single precision.
// The largest square belongs to the largest magnitude; where that square
// leaves the float range, the magnitude itself is the peak, so a file of
// huge samples is still brought to 1.0.
float Peak(const float* samples, std::size_t count)
{
    float largest = 0.0f;
    for (std::size_t i = 0; i < count; ++i)
        largest = std::fmax(largest, std::fabs(Finite(samples[i])));
    const float square = largest * largest;
    return std::isfinite(square) ? std::sqrt(square) : largest;
}

// (left + right) / 2; two samples near the float range's end have a sum
// beyond it, and their halves are summed instead.
float Mix(float left, float right)
{
    const float sum = left + right;
    return std::isfinite(sum) ? sum * 0.5f : left * 0.5f + right * 0.5f;
}

} // namespace

bool NormalizeWaveSource(WaveSource& source, const float* samples, int frames, int fileChannels,
                         bool stereo)
{
    const std::size_t frameCount = frames > 0 ? static_cast<std::size_t>(frames) : 0;
    const int channels = stereo ? 2 : 1;
    std::unique_ptr<float[]> planes(new (std::nothrow) float[channels * frameCount]);
    if (!planes)
        return false;

    const float peak = Peak(samples, frameCount * fileChannels);
    const float scale = peak > 0.0f ? 1.0f / peak : 1.0f;

    float* left = planes.get();
    float* right = left + frameCount;
    if (fileChannels == 1) {
        for (std::size_t i = 0; i < frameCount; ++i)
            left[i] = Finite(samples[i]) * scale;
        if (stereo)
            for (std::size_t i = 0; i < frameCount; ++i)
                right[i] = left[i];
    } else if (stereo) {
        for (std::size_t i = 0; i < frameCount; ++i) {
            left[i] = Finite(samples[2 * i]) * scale;
            right[i] = Finite(samples[2 * i + 1]) * scale;
        }
    } else {
        for (std::size_t i = 0; i < frameCount; ++i)
            left[i] = Mix(Finite(samples[2 * i]), Finite(samples[2 * i + 1])) * scale;
    }

    source.samples = std::move(planes);
    source.frames = static_cast<int>(frameCount);
    source.channels = channels;
    return true;
}
