/*
 * Turns interleaved file samples into one plane, or two laid end to end, at a common scale. The
 * peak is found over all file channels before any downmix, then applied while copying. The source
 * changes only after the allocation succeeds, so a failure leaves it as it was.
 */
#include "WaveSource.h"

#include <cmath>
#include <cstddef>
#include <new>

namespace {

// The largest square over the samples, in single precision; NaN once any
// sample is NaN, so that a damaged file is seen as one.
float PeakSquare(const float* samples, std::size_t count)
{
    float peak = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const float square = samples[i] * samples[i];
        // NaN fails every ordering comparison, so it needs its own test to become the peak.
        if (square > peak || std::isnan(square))
            peak = square;
        if (std::isnan(peak))
            break;
    }
    return peak;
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

    const float peak = std::sqrt(PeakSquare(samples, frameCount * fileChannels));
    // Silence, NaN and a square that overflows give a scale of 1; a peak of 0.5 gives 2.
    const float scale = std::isfinite(peak) && peak > 0.0f ? 1.0f / peak : 1.0f;

    float* left = planes.get();
    float* right = left + frameCount;
    if (fileChannels == 1) {
        for (std::size_t i = 0; i < frameCount; ++i)
            left[i] = samples[i] * scale;
        if (stereo)
            for (std::size_t i = 0; i < frameCount; ++i)
                right[i] = left[i];
    } else if (stereo) {
        for (std::size_t i = 0; i < frameCount; ++i) {
            left[i] = samples[2 * i] * scale;
            right[i] = samples[2 * i + 1] * scale;
        }
    } else {
        // The average may stay below full scale: 0.5 and 0.25 at scale 2 give 0.75.
        for (std::size_t i = 0; i < frameCount; ++i)
            left[i] = (samples[2 * i] + samples[2 * i + 1]) * 0.5f * scale;
    }

    source.samples = std::move(planes);
    source.frames = static_cast<int>(frameCount);
    source.channels = channels;
    return true;
}
