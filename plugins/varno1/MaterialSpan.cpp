/*
 * Converts frame counts to milliseconds, and lengths to read ranges.
 */
#include "MaterialSpan.h"

double FileLengthMs(int frames, int rateHz)
{
    return static_cast<double>(frames) * 1000.0 / static_cast<double>(rateHz);
}

MaterialSpan MaterialSpanOf(double lengthMs)
{
    // At 8000 ms the margin is 800, giving x 800..4000 and y 4000..7200.
    const double margin = lengthMs < 10000.0 ? 0.1 * lengthMs : 1000.0;
    const double half = lengthMs / 2.0;
    return {static_cast<float>(margin), static_cast<float>(half), static_cast<float>(half),
            static_cast<float>(lengthMs - margin)};
}
