#include "Resampler.h"

#include "ResamplerSizes.h"
#include "engine/core/AlignedFloats.h"
#include "engine/core/EngineErrors.h"
#include "engine/core/ParallelLoop.h"
#include "engine/core/PortEvaluation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <xmmintrin.h>

namespace DSP_OBJECTS {

namespace {

// Multiply-adds below which a sum over entrances or exits stays on the
// calling thread. In the resampler benchmarks two threads lose at 80,000
// (eight exits of 10,036 slots), break even near 160,000 and win at
// 320,000: waking a team costs a few microseconds, a multiply-add about
// 0.2 ns.
constexpr int kForkWork = 1 << 17;

// The span by which clock and stamps fold back towards 0.
constexpr float kFoldSpan = 1000.0f;

// The kernel's pass band, as a fraction of the lower of the two Nyquist rates.
constexpr float kPassBand = 0.9375f;

// Sum of ring[j] × weights[j] over one run; the start is 16-byte aligned.
float RunSum(const float* ring, const float* weights, int begin, int end) noexcept
{
    return port_detail::DotProduct<false>(ring + begin, weights + begin, end - begin);
}

} // namespace

int Resampler::Init(float outerRateHz, float minRateHz, float maxRateHz, float latencyMs,
                    const LookupTable& sincTable, int entrances, int exits)
{
    entranceCount = entrances;
    exitCount = exits;
    sinc = sincTable;
    ResamplerSizes sizes;
    if (!SizeResampler(outerRateHz, minRateHz, maxRateHz, latencyMs, sinc, sizes))
        return SetErrorMessage(kErrInternal);
    inLength = sizes.inLength;
    outLength = sizes.outLength;
    fixedLatency = sizes.fixedLatency;
    minLatencyScale = sizes.minLatencyScale;
    halfWidth = sizes.halfWidth;
    outerRate = outerRateHz;
    outerPeriod = 1.0f / outerRateHz;
    minRate = minRateHz;
    maxRate = maxRateHz;
    inPos = 0;
    outPos = 0;
    clock = 0.0f;
    phase = 0.0f;
    pendingEdges = 0;
    rateStage1 = minRateHz;
    innerRate = minRateHz;

    const std::size_t e = static_cast<std::size_t>(entrances);
    const std::size_t x = static_cast<std::size_t>(exits);
    entranceValues.reset(new (std::nothrow) float[2 * e + x]());
    if (entranceValues == nullptr)
        return SetErrorMessage(kErrInternal);
    innerInputs = entranceValues.get() + e;
    innerOutputs = entranceValues.get() + 2 * e;

    const std::size_t n1 = static_cast<std::size_t>(inLength);
    const std::size_t n2 = static_cast<std::size_t>(outLength);
    if (AllocZeroedFloats(histories, (e + 2) * n1 + (x + 2) * n2) != 0)
        return -1;
    inStamps = histories.get();
    // A stamp far outside every kernel marks a slot not written yet.
    std::fill_n(inStamps, n1 + n2, -1000.0f);
    outStamps = inStamps + n1;
    inWeights = outStamps + n2;
    inRings = inWeights + n1;
    outWeights = inRings + e * n1;
    outRings = outWeights + n2;
    return 0;
}

float Resampler::Kernel(float position) const noexcept
{
    // Also false for a position that is not a number.
    if (!(position < sinc.nFloat))
        return 0.0f;
    const int i = static_cast<int>(position);
    const float f = position - static_cast<float>(i);
    const float upper = sinc.data[i + 1] * f;
    return static_cast<float>(static_cast<double>(sinc.data[i]) * (1.0 - static_cast<double>(f))
                              + static_cast<double>(upper));
}

void Resampler::FillWeights(const float* stamps, float* weights, int begin, int end, float target,
                            float step, float gain) const noexcept
{
    const __m128 targets = _mm_set1_ps(target);
    const __m128 steps = _mm_set1_ps(step);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 tableEnd = _mm_set1_ps(sinc.nFloat);
    alignas(16) float positions[8];
    int j = begin;
    for (; j + 8 <= end; j += 8) {
        const __m128 low = _mm_and_ps(
            _mm_mul_ps(_mm_sub_ps(_mm_load_ps(stamps + j), targets), steps), magnitude);
        const __m128 high = _mm_and_ps(
            _mm_mul_ps(_mm_sub_ps(_mm_load_ps(stamps + j + 4), targets), steps), magnitude);
        // Most slots of a history lie beyond the kernel's reach: eight of
        // them at once get the weight 0 that Kernel would give each.
        if (_mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(low, tableEnd), _mm_cmplt_ps(high, tableEnd)))
            == 0) {
            _mm_store_ps(weights + j, _mm_setzero_ps());
            _mm_store_ps(weights + j + 4, _mm_setzero_ps());
            continue;
        }
        _mm_store_ps(positions, low);
        _mm_store_ps(positions + 4, high);
        for (int k = 0; k < 8; ++k)
            weights[j + k] = Kernel(positions[k]) * gain;
    }
    for (; j < end; ++j)
        weights[j] = Kernel(std::fabs((stamps[j] - target) * step)) * gain;
}

bool Resampler::WorthForking(int count, int length) noexcept
{
    return static_cast<std::int64_t>(count) * static_cast<std::int64_t>(length) >= kForkWork;
}

void Resampler::SumInput(int k, const ResamplerWindow& window) noexcept
{
    const float* ring = inRings + static_cast<std::ptrdiff_t>(k) * inLength;
    float sum = RunSum(ring, inWeights, window.firstBegin, window.firstEnd);
    if (window.secondEnd > window.secondBegin)
        sum = sum + RunSum(ring, inWeights, window.secondBegin, window.secondEnd);
    innerInputs[k] = sum;
}

void Resampler::SumOutput(int e) noexcept
{
    exitOutputs[e] = RunSum(outRings + static_cast<std::ptrdiff_t>(e) * outLength, outWeights, 0,
                            outLength);
}

void Resampler::SumInputs(const ResamplerWindow& window) noexcept
{
    ForEachIndex(0, entranceCount, WorthForking(entranceCount, window.Length()),
                 [this, &window](int k) { SumInput(k, window); });
}

void Resampler::SumOutputs() noexcept
{
    ForEachIndex(0, exitCount, WorthForking(exitCount, outLength), [this](int e) { SumOutput(e); });
}

float Resampler::DoDSP(const PortTerm* inputs, DSPEngine* engine, std::uint32_t clickEdges) noexcept
{
    const PortTerm* port = inputs;
    // A target that is not a number holds the rate at the minimum.
    float target = EvaluatePort(port);
    target = target > minRate ? target : minRate;
    target = target < maxRate ? target : maxRate;
    rateStage1 = static_cast<float>(rateStage1 + static_cast<double>(target - rateStage1) * 0.01);
    innerRate = static_cast<float>(innerRate + static_cast<double>(rateStage1 - innerRate) * 0.01);
    const float innerPeriod = 1.0f / innerRate;

    float alias = EvaluatePort(port);
    alias = alias > 0.0f ? alias : 0.0f;
    alias = alias < 100.0f ? alias : 100.0f;
    const float widening = static_cast<float>(1.0 + 0.1 * static_cast<double>(alias));

    for (int k = 0; k < entranceCount; ++k)
        entranceValues[k] = EvaluatePort(port);
    inStamps[inPos] = clock;
    pendingEdges |= clickEdges;
    for (int k = 0; k < entranceCount; ++k)
        inRings[static_cast<std::ptrdiff_t>(k) * inLength + inPos] = entranceValues[k];
    inPos = inPos + 1 < inLength ? inPos + 1 : 0;

    // One kernel serves both conversions: its pass band follows the lower of
    // the two rates, and its gain the square root of their ratio on both
    // sides, so that a round trip's gain does not depend on the inner rate.
    const float ratio = innerRate * outerPeriod;
    const float gain = innerRate < outerRate ? std::sqrt(kPassBand * ratio) * widening
                                             : std::sqrt(kPassBand / ratio) * widening;
    const double stepScale = innerRate <= outerRate ? static_cast<double>(ratio) : 1.0;
    const float step = static_cast<float>(std::trunc(static_cast<double>(sinc.scale))
                                          * static_cast<double>(kPassBand)
                                          * static_cast<double>(widening) * stepScale);
    const float period = outerRate * innerPeriod;
    phase = phase + 1.0f;

    float delay = fixedLatency;
    ResamplerWindow window = ResamplerWindow::Whole(inLength);
    if (minLatencyScale > 0.0f) {
        const float scaled = minLatencyScale * innerPeriod;
        delay = (scaled > halfWidth ? scaled : halfWidth) + 1.5f;
        window = ResamplerWindow::Newest(inPos, inLength, delay);
    }

    // Preparation refuses an engine rate of 0 or below, and the inner rate is
    // held at or below MAX_RATE, so period is at least outerRate / 1e6: the
    // loop ends after at most 1e6 / outerRate + 1 inner samples.
    if (phase >= period) {
        do {
            phase = phase - period;
            const float inTarget = clock + delay + phase;
            FillWeights(inStamps, inWeights, window.firstBegin, window.firstEnd, inTarget, step,
                        gain);
            FillWeights(inStamps, inWeights, window.secondBegin, window.secondEnd, inTarget, step,
                        gain);
            SumInputs(window);
            engine->RunSubProgram(innerProgram, innerInputs, innerOutputs, pendingEdges);
            pendingEdges = 0;
            outStamps[outPos] = phase + clock;
            for (int e = 0; e < exitCount; ++e)
                outRings[static_cast<std::ptrdiff_t>(e) * outLength + outPos] = innerOutputs[e];
            outPos = outPos + 1 < outLength ? outPos + 1 : 0;
        } while (phase >= period);
    }

    FillWeights(outStamps, outWeights, 0, outLength, clock + delay, step, gain);
    SumOutputs();

    // Folding keeps clock and stamps near 0, where a float still resolves a
    // small fraction of a sample; every age stamp - clock stays as it was.
    clock = clock - 1.0f;
    if (clock == -kFoldSpan || clock != clock) {
        clock = 0.0f;
        for (int j = 0; j < inLength; ++j)
            inStamps[j] = inStamps[j] + kFoldSpan;
        for (int j = 0; j < outLength; ++j)
            outStamps[j] = outStamps[j] + kFoldSpan;
    }
    return delay * outerPeriod * 1000.0f;
}

} // namespace DSP_OBJECTS
