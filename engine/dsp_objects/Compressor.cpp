#include "Compressor.h"

#include <cstddef>
#include <xmmintrin.h>

namespace DSP_OBJECTS {

namespace {

[[gnu::always_inline]] inline bool IsFinite(float v) noexcept
{
    return v - v == 0.0f;
}

// The square root by the SSE instruction, which the four-channel path uses
// too, so that both give the same bits and a negative mean costs no call.
[[gnu::always_inline]] inline float SquareRoot(float v) noexcept
{
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(v)));
}

[[gnu::always_inline]] inline void CopyRow(float* to, const float* from, int stride) noexcept
{
    for (int i = 0; i < stride; i += 4)
        _mm_store_ps(to + i, _mm_load_ps(from + i));
}

// The detector value of the loudest channel; a channel whose value is not
// a number gives way to any other.
[[gnu::always_inline]] inline float Loudest(const float* e, int n) noexcept
{
    float loudest = e[0];
    for (int i = 1; i < n; ++i)
        if (e[i] > loudest || loudest != loudest)
            loudest = e[i];
    return loudest;
}

// The gain that brings a level above the threshold down to the threshold
// plus the excess divided by the ratio. A level that is not a number (a
// running mean that rounding drove below zero) leaves the signal alone; a
// level so large that the curve overflows, an infinite one among them,
// takes the curve's limit, the reciprocal ratio, so that the smoothing
// stages never hold anything but finite numbers.
[[gnu::always_inline]] inline float TargetGain(const Compressor& c, float e) noexcept
{
    const float level = SquareRoot(e);
    if (!(level > c.threshold))
        return 1.0f;
    const float g = (c.threshold + (level - c.threshold) * c.invRatio) / level;
    return IsFinite(g) ? g : c.invRatio;
}

[[gnu::always_inline]] inline void Smooth(const Compressor& c, float g, float& stage1,
                                          float& stage2) noexcept
{
    const float k = stage1 >= g ? c.attackCoef : c.releaseCoef;
    stage1 = stage1 + (g - stage1) * k;
    stage2 = stage2 + (stage1 - stage2) * k;
}

// The same as TargetGain and Smooth on four channels, lane by lane.
[[gnu::always_inline]] inline void TargetGainAndSmooth4(const Compressor& c, __m128 e,
                                                        float* stage1, float* stage2) noexcept
{
    const __m128 threshold = _mm_set1_ps(c.threshold);
    const __m128 invRatio = _mm_set1_ps(c.invRatio);
    const __m128 level = _mm_sqrt_ps(e);
    const __m128 curve = _mm_div_ps(
        _mm_add_ps(threshold, _mm_mul_ps(_mm_sub_ps(level, threshold), invRatio)), level);
    const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(curve, curve), _mm_setzero_ps());
    const __m128 limited = _mm_or_ps(_mm_and_ps(finite, curve), _mm_andnot_ps(finite, invRatio));
    const __m128 above = _mm_cmpgt_ps(level, threshold);
    const __m128 g = _mm_or_ps(_mm_and_ps(above, limited), _mm_andnot_ps(above, _mm_set1_ps(1.0f)));

    __m128 s1 = _mm_load_ps(stage1);
    const __m128 falling = _mm_cmpge_ps(s1, g);
    const __m128 k = _mm_or_ps(_mm_and_ps(falling, _mm_set1_ps(c.attackCoef)),
                               _mm_andnot_ps(falling, _mm_set1_ps(c.releaseCoef)));
    s1 = _mm_add_ps(s1, _mm_mul_ps(_mm_sub_ps(g, s1), k));
    _mm_store_ps(stage1, s1);
    __m128 s2 = _mm_load_ps(stage2);
    s2 = _mm_add_ps(s2, _mm_mul_ps(_mm_sub_ps(s1, s2), k));
    _mm_store_ps(stage2, s2);
}

// Two or more channels, one at a time; the reference the four-channel body
// must match.
template <int kChannels>
[[gnu::always_inline]] inline void RunChannels(Compressor& c, const PortTerm* inputs) noexcept
{
    const PortTerm* port = inputs;
    float* const x = c.channelBlock.get();
    for (int i = 0; i < kChannels; ++i) {
        x[i] = EvaluatePort(port);
        c.squares[i] = x[i] * x[i];
    }
    const float* e = c.squares;
    if (c.meanDetector) {
        const float* oldest = c.MeanRowAndAdvance();
        for (int i = 0; i < kChannels; ++i) {
            c.means[i] = c.means[i] + (c.squares[i] - oldest[i]) * c.meanScale;
            if (!IsFinite(c.means[i]))
                c.means[i] = c.RecomputeMean(i);
        }
        e = c.means;
    }
    if (c.linked) {
        Smooth(c, TargetGain(c, Loudest(e, kChannels)), c.stages[0], c.gains[0]);
    } else {
        for (int i = 0; i < kChannels; ++i)
            Smooth(c, TargetGain(c, e[i]), c.stages[i], c.gains[i]);
    }
    const float* y = c.lookAhead ? c.AheadRowAndAdvance(x) : x;
    for (int i = 0; i < kChannels; ++i)
        c.outputs[i] = y[i] * c.gains[c.linked ? 0 : i];
}

} // namespace

const float* Compressor::MeanRowAndAdvance() noexcept
{
    CopyRow(meanRing.get() + static_cast<std::ptrdiff_t>(meanPos) * meanRowStride, squares,
            meanRowStride);
    meanPos = meanPos + 1 < meanRingLength ? meanPos + 1 : 0;
    return meanRing.get() + static_cast<std::ptrdiff_t>(meanPos) * meanRowStride;
}

float Compressor::RecomputeMean(int channel) const noexcept
{
    float sum = 0.0f;
    for (int r = 0; r < meanRingLength; ++r)
        if (r != meanPos)
            sum = sum + meanRing[static_cast<std::ptrdiff_t>(r) * meanRowStride + channel];
    return sum * meanScale;
}

const float* Compressor::AheadRowAndAdvance(const float* row) noexcept
{
    CopyRow(aheadRing.get() + static_cast<std::ptrdiff_t>(aheadPos) * aheadRowStride, row,
            aheadRowStride);
    aheadPos = aheadPos + 1 < aheadRingLength ? aheadPos + 1 : 0;
    return aheadRing.get() + static_cast<std::ptrdiff_t>(aheadPos) * aheadRowStride;
}

void Compressor::DoDSP(const PortTerm* inputs) noexcept
{
    const PortTerm* port = inputs;
    input = EvaluatePort(port);
    square = input * input;
    float e = square;
    if (meanDetector) {
        meanRing[static_cast<std::ptrdiff_t>(meanPos) * meanRowStride] = square;
        meanPos = meanPos + 1 < meanRingLength ? meanPos + 1 : 0;
        const float oldest = meanRing[static_cast<std::ptrdiff_t>(meanPos) * meanRowStride];
        mean = mean + (square - oldest) * meanScale;
        if (!IsFinite(mean))
            mean = RecomputeMean(0);
        e = mean;
    }
    Smooth(*this, TargetGain(*this, e), stage, *gains);
    float y = input;
    if (lookAhead) {
        float* row = aheadRing.get() + static_cast<std::ptrdiff_t>(aheadPos) * aheadRowStride;
        row[0] = input;
        aheadPos = aheadPos + 1 < aheadRingLength ? aheadPos + 1 : 0;
        y = aheadRing[static_cast<std::ptrdiff_t>(aheadPos) * aheadRowStride];
    }
    *outputs = y * *gains;
}

void Compressor::DoDSP1(const PortTerm* inputs) noexcept
{
    RunChannels<2>(*this, inputs);
}

void Compressor::DoDSP2(const PortTerm* inputs) noexcept
{
    const PortTerm* port = inputs;
    const int n = channelCount;
    const int stride = meanRowStride;
    // Whole groups of four channels; the rest go one by one, so that no
    // store reaches past the last channel's cell.
    const int whole = n & ~3;
    float* const x = channelBlock.get();
    for (int i = 0; i < n; ++i)
        x[i] = EvaluatePort(port);
    for (int i = 0; i < stride; i += 4) {
        const __m128 v = _mm_load_ps(x + i);
        _mm_store_ps(squares + i, _mm_mul_ps(v, v));
    }
    const float* e = squares;
    if (meanDetector) {
        const float* oldest = MeanRowAndAdvance();
        const __m128 scale = _mm_set1_ps(meanScale);
        for (int i = 0; i < stride; i += 4) {
            const __m128 change = _mm_sub_ps(_mm_load_ps(squares + i), _mm_load_ps(oldest + i));
            _mm_store_ps(means + i, _mm_add_ps(_mm_load_ps(means + i), _mm_mul_ps(change, scale)));
        }
        for (int i = 0; i < n; ++i)
            if (!IsFinite(means[i]))
                means[i] = RecomputeMean(i);
        e = means;
    }
    const float* y = lookAhead ? AheadRowAndAdvance(x) : x;
    if (linked) {
        Smooth(*this, TargetGain(*this, Loudest(e, n)), stages[0], gains[0]);
        const __m128 g = _mm_set1_ps(gains[0]);
        for (int i = 0; i < whole; i += 4)
            _mm_store_ps(outputs + i, _mm_mul_ps(_mm_load_ps(y + i), g));
        for (int i = whole; i < n; ++i)
            outputs[i] = y[i] * gains[0];
        return;
    }
    for (int i = 0; i < whole; i += 4) {
        TargetGainAndSmooth4(*this, _mm_load_ps(e + i), stages + i, gains + i);
        _mm_store_ps(outputs + i, _mm_mul_ps(_mm_load_ps(y + i), _mm_load_ps(gains + i)));
    }
    for (int i = whole; i < n; ++i) {
        Smooth(*this, TargetGain(*this, e[i]), stages[i], gains[i]);
        outputs[i] = y[i] * gains[i];
    }
}

} // namespace DSP_OBJECTS
