#include "ResamplerSizes.h"

namespace DSP_OBJECTS {

namespace {

// Longest history accepted: far beyond any rate a host runs at, and small
// enough that the block size of many entrances and exits stays exact.
constexpr double kMaxLength = 1 << 28;

// Truncates toward zero; false for a value that is not a number or lies
// outside 0 to kMaxLength, where the conversion would be undefined.
bool Truncate(double value, int& whole) noexcept
{
    if (!(value >= 0.0 && value < kMaxLength))
        return false;
    whole = static_cast<int>(value);
    return true;
}

int RoundUpToFour(int whole) noexcept
{
    return ((whole - 1) & ~3) + 4;
}

// The larger of q and 1; a q that is not a number gives 1.
float AtLeastOne(float q) noexcept
{
    return q > 1.0f ? q : 1.0f;
}

} // namespace

bool SizeResampler(float outerRate, float minRateHz, float maxRateHz, float latencyMs,
                   const LookupTable& sinc, ResamplerSizes& sizes) noexcept
{
    const float r = outerRate;
    int crossings = 0;
    if (!Truncate(static_cast<double>(static_cast<float>(sinc.n) / sinc.scale), crossings))
        return false;
    const float a = static_cast<float>(crossings) / 0.9375f;
    const float ls = latencyMs > 0.0f || latencyMs < 0.0f ? latencyMs * r / 1000.0f : 0.0f;
    const float f = AtLeastOne(r / minRateHz);
    int inWhole = 0;
    int outWhole = 0;
    if (ls > 0.0f) {
        if (!Truncate(f * a + 2.0f + ls, inWhole)
            || !Truncate((1.0f + ls + r * a / maxRateHz) * maxRateHz / r, outWhole))
            return false;
        sizes.inLength = RoundUpToFour(inWhole);
        sizes.outLength = (outWhole & ~3) + 4;
        sizes.fixedLatency = ls;
        sizes.minLatencyScale = 0.0f;
    } else {
        const float g = AtLeastOne(r / maxRateHz);
        if (!Truncate(static_cast<double>(f * a) * 2.2 + 2.0, inWhole)
            || !Truncate((g * a * 2.0f + 2.0f) * maxRateHz / r, outWhole))
            return false;
        sizes.inLength = RoundUpToFour(inWhole);
        sizes.outLength = ((outWhole + 1) & ~3) + 4;
        sizes.fixedLatency = 0.0f;
        sizes.minLatencyScale = r * a;
    }
    sizes.halfWidth = a;
    return true;
}

} // namespace DSP_OBJECTS
