/*
 * Derives a smoothing coefficient from a time and a residual level and allocates the zeroed state;
 * SetTime relies on the gain and sample period Setup stored.
 */
#include "Smoother.h"

#include "AlignedFloats.h"

#include <cmath>

double Smoother::CoefficientFor(float time) const noexcept
{
    // A time that is not a number counts as 0: no smoothing.
    if (time == 0.0f || std::isnan(time))
        return 1.0;
    // At -60 dB, 48000 Hz and 0.01 s: 1 - 0.001^(1/960), about 0.0072.
    return 1.0 - std::pow(residualGain, halfSamplePeriod / time);
}

int Smoother::Setup(int n, float time, float levelDb, int rate, float threshold, bool packed)
{
    std::size_t count = static_cast<std::size_t>(n < 0 ? 0 : n);
    if (packed) {
        // Rounds up to fours, with two stages each: n = 5 gives 2 groups, 16 floats, state2 at 8.
        const std::size_t groups = static_cast<std::size_t>((n - 1) / 4 + 1);
        count = 8 * groups;
    }
    Release();
    if (AllocZeroedFloats(state, count) != 0)
        return -1;
    if (packed)
        state2 = state.get() + count / 2;
    residualGain = static_cast<double>(static_cast<float>(std::pow(10.0, levelDb / 20.0)));
    halfSamplePeriod = 0.5 / rate;
    // CoefficientFor reads the two fields just set.
    coefficient = timedCoefficient = static_cast<float>(CoefficientFor(time));
    flushThreshold = threshold;
    return 0;
}

void Smoother::SetTime(float time) noexcept
{
    // Leaves coefficient as Setup set it.
    timedCoefficient = static_cast<float>(CoefficientFor(time));
}

void Smoother::Release() noexcept
{
    state.reset();
    state2 = nullptr;
}
