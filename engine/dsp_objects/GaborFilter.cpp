#include "GaborFilter.h"

#include "engine/core/AlignedFloats.h"
#include "engine/core/EngineErrors.h"

#include <climits>
#include <cstdint>

namespace DSP_OBJECTS {

namespace {

constexpr double kTwoPi = 6.28318530717958;

// The largest work area whose float offsets stay well inside the address
// space; anything larger could never be allocated.
constexpr double kMaxWorkFloats = static_cast<double>(PTRDIFF_MAX / sizeof(float));

} // namespace

int GaborFilter::Init(float freqHz, float widthPeriods, int channels, int averagingLength,
                      int samplingRate, bool packed)
{
    const float periodSamples = static_cast<float>(samplingRate) / freqHz;
    channelCount = channels;
    // A period shorter than half a sample leaves no oscillator table to
    // step through: FREQ lies beyond what this rate can carry.
    const double roundedPeriod = static_cast<double>(periodSamples) + 0.5;
    if (!(roundedPeriod >= 1.0))
        return SetErrorMessage(kErrOutOfRange);
    if (!(roundedPeriod < static_cast<double>(INT_MAX) / 2.0))
        return SetErrorMessage(kErrInternal);
    period = static_cast<int>(roundedPeriod);
    phase = 0;

    channelStride = packed ? ((channels - 1) & ~3) + 4 : channels;
    stageStride = 6 * channelStride;
    boxCursor = 0;
    energyCursor = 0;

    const double boxSamples = BoxSamples(periodSamples, widthPeriods);
    if (!(boxSamples >= 1.0))
        return SetErrorMessage(kErrOutOfRange);
    if (!(boxSamples < static_cast<double>(INT_MAX)))
        return SetErrorMessage(kErrInternal);
    boxLength = static_cast<int>(boxSamples);

    const double l2 = static_cast<double>(boxLength) * boxLength;
    norm = 1.0 / (l2 * l2 * l2);
    floorLevel = static_cast<float>(2.5e-9 / norm);
    sumLength = averagingLength > 0 ? averagingLength : 0;
    if (sumLength > 0)
        norm = norm / std::sqrt(static_cast<double>(sumLength));

    // Sizes are checked before anything is allocated, so a window that
    // could never fit costs no table either.
    const double stride = channelStride;
    double floats = 8.0 * stride + 6.0 * stride * boxLength;
    if (sumLength > 0)
        floats += 3.0 * stride + static_cast<double>(sumLength) * stride;
    if (!(floats <= kMaxWorkFloats))
        return SetErrorMessage(kErrInternal);

    oscTable = AllocAlignedFloats(2 * static_cast<std::size_t>(period));
    if (oscTable == nullptr)
        return SetErrorMessage(kErrInternal);
    for (int k = 0; k < period; ++k) {
        const float a = static_cast<float>((k * kTwoPi) / period);
        oscTable[k] = std::cos(a);
        oscTable[period + k] = std::sin(a);
    }

    if (AllocZeroedFloats(work, static_cast<std::size_t>(floats)) != 0)
        return -1;
    const std::size_t n = static_cast<std::size_t>(channelStride);
    boxOutput = work.get() + 6 * n;
    energy = work.get() + 8 * n + 6 * n * static_cast<std::size_t>(boxLength);
    energySum = energy + n;
    return 0;
}

} // namespace DSP_OBJECTS
