#include "Delay.h"

#include <xmmintrin.h>

namespace DSP_OBJECTS {

namespace {

// Truncation toward zero through the SSE conversion, whose result for a NaN
// or an out-of-range value is INT_MIN rather than undefined behaviour.
[[gnu::always_inline]] inline int Truncate(float v) noexcept
{
    return _mm_cvttss_si32(_mm_set_ss(v));
}

// The position j of the line taken modulo its length; j may lie anywhere
// in the int range.
[[gnu::always_inline]] inline int Wrap(int j, int length) noexcept
{
    const int r = j % length;
    return r < 0 ? r + length : r;
}

[[gnu::always_inline]] inline float ClampTimeMs(float timeMs, float maxTimeMs) noexcept
{
    if (!(timeMs >= 0.1f))
        timeMs = 0.1f;
    return timeMs > maxTimeMs ? maxTimeMs : timeMs;
}

[[gnu::always_inline]] inline float ClampFeedbackPercent(float percent) noexcept
{
    if (!(percent >= -99.9f))
        percent = -99.9f;
    return percent > 99.9f ? 99.9f : percent;
}

// The feedback of an interpolating tap: the product is single precision,
// the scaling and the sum double. A tap without feedback adds nothing, not
// even the NaN that 0 times a bad sample would make, which would otherwise
// circulate in the line for good.
[[gnu::always_inline]] inline float AddFeedback(float s, float output, float percent) noexcept
{
    if (percent == 0.0f)
        return s;
    const float product = output * percent;
    return static_cast<float>(static_cast<double>(s) + static_cast<double>(product) * 0.01);
}

} // namespace

float Delay::DoDSP(const PortTerm* inputs) noexcept
{
    const PortTerm* port = inputs;
    const int w = writePos;
    const int n = lineLength;
    float* const l = line;
    float s = EvaluatePort(port);

    for (int k = 0; k < constTapEnd; ++k) {
        int r = w - constDelays[k];
        if (r < 0)
            r += n;
        const float output = l[r];
        tapOutputs[k] = output;
        if (constFeedbacks[k] != 0.0f)
            s = s + output * constFeedbacks[k];
    }

    const float writeNext = static_cast<float>(w + 1);
    for (int k = constTapEnd; k < linearTapEnd; ++k) {
        const float t = ClampTimeMs(EvaluatePort(port), maxTime);
        const float f = ClampFeedbackPercent(EvaluatePort(port));
        float pos = writeNext - t * samplesPerMs;
        if (!(pos >= 0.0f))
            pos = pos + static_cast<float>(n);
        const int i = Truncate(pos);
        const float a = pos - static_cast<float>(i);
        float early;
        float late;
        if (i >= 0 && i + 1 < readEnd) {
            early = l[i];
            late = l[i + 1];
        } else {
            early = l[Wrap(i, n)];
            late = l[Wrap(i + 1, n)];
        }
        const double ad = static_cast<double>(a);
        const float output = static_cast<float>(static_cast<double>(early) * (1.0 - ad)
                                                + static_cast<double>(late) * ad);
        tapOutputs[k] = output;
        s = AddFeedback(s, output, f);
    }

    const float* const table = sinc.data;
    const int tableLength = sinc.n;
    const float scale = sinc.scale;
    for (int k = linearTapEnd; k < tapEnd; ++k) {
        const float t = ClampTimeMs(EvaluatePort(port), maxTime);
        const float f = ClampFeedbackPercent(EvaluatePort(port));
        float pos = writeNext - t * samplesPerMs;
        int j0 = Truncate(pos) - kSincPoints / 2;
        if (j0 < 0) {
            j0 += n;
            pos = pos + static_cast<float>(n);
        }
        // Near the longest delay, or on a line shorter than the window, the
        // window still starts before position 0 or ends past the guard
        // values: those reads take the position modulo the line length.
        const bool inside = j0 >= 0 && j0 + kSincPoints <= readEnd;
        float output = 0.0f;
        for (int p = 0; p < kSincPoints; ++p) {
            const int j = j0 + p;
            const float u = __builtin_fabsf((static_cast<float>(j) - pos) * scale);
            const int m = Truncate(u);
            float weight = 0.0f;
            if (m >= 0 && m < tableLength) {
                const float frac = u - static_cast<float>(m);
                weight = table[m] * (1.0f - frac) + table[m + 1] * frac;
            }
            output = output + weight * l[inside ? j : Wrap(j, n)];
        }
        tapOutputs[k] = output;
        s = AddFeedback(s, output, f);
    }

    l[w] = s;
    if (w < kGuardCount)
        l[n + w] = s;
    writePos = w + 1 < n ? w + 1 : 0;
    return s;
}

} // namespace DSP_OBJECTS
