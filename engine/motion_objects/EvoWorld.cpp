#include "EvoWorld.h"

#include "MotionRandom.h"
#include "engine/core/EngineErrors.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace MOTION_OBJECTS {

namespace {

MotionRandom geneRandom;
MotionRandom evaluationRandom;

// Per-sample band work (floats of moving sums over all bands) from which
// the band loop forks every sample: eight bands of 1024 columns, some 20 µs
// of serial work. Measured in tests/benchmarks/EvoWorldBenchmarks.cpp: on a
// busy machine a fork every sample cost more than it saved even at four
// bands of 2048 columns, and no world of the effects comes near this size.
constexpr long long kForkBandFloats = 49152;
// Band levels read per evaluation (bands x columns) from which the level
// and score loops fork.
constexpr long long kForkLevels = 16384;
// Gene table entries over the five genes from which their resets and
// draws fork. The vocoder's worlds (two genes of 12000 levels, some
// 150 µs a evaluation) stay below it: on a busy machine their fork cost
// blocks of up to 28 ms against under 5 ms serially.
constexpr long long kForkGeneEntries = 65536;

int RoundUp4(int n)
{
    return (n + 3) & ~3;
}

} // namespace

MotionRandom& EvoGeneRandom() noexcept
{
    return geneRandom;
}

MotionRandom& EvoRandom() noexcept
{
    return evaluationRandom;
}

int EvoWorld::Allocate(const EvoWorldShape& shape)
{
    const int g = shape.grains;
    const int columns = g + 2;
    const int stride = RoundUp4(columns);
    samplingRate = shape.samplingRate;
    grainCount = g;
    if (AllocZeroedFloats(portValues, static_cast<std::size_t>(stride)) != 0)
        return -1;

    // An interval must hold at least one sample, or the sample counter
    // would have nothing to count modulo; a rate that low (0 before a
    // client sets one) is out of range for INTERVAL.
    const float seconds = shape.intervalMs / 1000.0f;
    const double intervalLength = static_cast<double>(static_cast<float>(samplingRate) * seconds)
                                  + 0.5;
    if (!(intervalLength >= 1.0))
        return SetErrorMessage(kErrOutOfRange);
    if (!(intervalLength < static_cast<double>(INT_MAX / 2)))
        return SetErrorMessage(kErrInternal);
    intervalSamples = static_cast<int>(intervalLength);

    if (gainSmoother.Setup(columns, seconds, -36.0f, samplingRate, 0.0001f, true) != 0)
        return -1;

    const double phase =
        static_cast<double>(static_cast<float>(samplingRate) * shape.initialTimeMs / 1000.0f) + 0.5;
    intervalPhase = static_cast<int>(static_cast<long long>(phase) % intervalSamples);

    releaseDecay = 0.0f;
    releaseInput = 0.0f;
    intervalMs = seconds * 1000.0f;
    evalFloor = 0.005f;

    bandCount = shape.bands;
    bandAnalysers.reset(new (std::nothrow) DSP_OBJECTS::GaborFilter[bandCount]());
    bandWeight.reset(new (std::nothrow) float[bandCount]());
    if (bandAnalysers == nullptr || bandWeight == nullptr)
        return SetErrorMessage(kErrInternal);

    historyCursor = 0;
    historyWidth = columns;
    historyStride = stride;
    historyRows = std::max(intervalSamples, 2) + 1;
    if (AllocZeroedFloats(history, static_cast<std::size_t>(historyRows) * stride) != 0)
        return -1;

    shelfSize = shape.shelfSize;
    shelfStored = 0;
    lastReseeded = -1;
    shelfThreshold = 0.0f;
    if (shelfSize > 0) {
        shelf.reset(new (std::nothrow) ShelfRecord[static_cast<std::size_t>(shelfSize)]());
        if (shelf == nullptr)
            return SetErrorMessage(kErrInternal);
        shelfThreshold = static_cast<float>(std::pow(10.0, shape.shelfThresholdDb / 20.0));
    }

    const int b = bandCount;
    rowStride = RoundUp4(columns + shelfSize);
    const std::size_t w = static_cast<std::size_t>(rowStride);
    if (AllocZeroedFloats(scoreBlock, (2 * static_cast<std::size_t>(b) + 4) * w) != 0)
        return -1;
    bandAmp = scoreBlock.get();
    ampSum = bandAmp + b * w;
    bandScore = ampSum + w;
    releaseRow = bandScore + b * w;
    premiumRow = releaseRow + w;
    // Stored gene sets start with the premium weight 1, individuals with
    // none.
    std::fill(premiumRow + columns, premiumRow + rowStride, 1.0f);

    premiumGain = shape.premium / 10.0f;
    premiumDecay = shape.premiumDecayMs == 0.0f
                       ? 0.0f
                       : static_cast<float>(std::pow(0.001, static_cast<double>(seconds)
                                                                / (shape.premiumDecayMs / 1000.0)));
    premiumHolder = -1;
    premiumColumn = 0;
    premiumAge = 0;

    maxGain = static_cast<float>(std::pow(10.0, shape.maxGainDb / 20.0));
    sourcePeak = 0.0f;
    prevPeak = 1.0f;
    onsetBase = 3.0f;
    onsetRatio = 2.0f;
    onsetBoost = 1.0f;

    bandsForked = static_cast<long long>(b) * 6 * stride >= kForkBandFloats;
    levelsForked = static_cast<long long>(b) * rowStride >= kForkLevels;
    return 0;
}

int EvoWorld::SetupBand(int band, float freqHz, float widthPeriods, float weight)
{
    // The power is averaged over what is left of an interval after the
    // window of the three sums; nothing is left when the window is longer.
    const long long box = DSP_OBJECTS::GaborFilter::BoxLength(freqHz, widthPeriods, samplingRate);
    const long long rest = static_cast<long long>(intervalSamples) - 3 * box - 1;
    const int averagingLength = box > 0 && rest >= 1 ? static_cast<int>(rest) : 0;
    bandWeight[band] = weight;
    return bandAnalysers[band].Init(freqHz, widthPeriods, grainCount + 2, averagingLength,
                                    samplingRate, true);
}

void EvoWorld::BindCells(float* posX, float* posY, float* amp, float* evalCells, float* delayCell)
{
    geneX = posX;
    geneY = posY;
    geneAmp = amp;
    evalRow = evalCells;
    delayOut = delayCell;
}

int EvoWorld::SetupGene(int gene, int resolution, float minimum, float maximum, float smoothing)
{
    if (gene == kGeneSpdX || gene == kGeneSpdY) {
        AlignedFloatPtr& speeds = gene == kGeneSpdX ? geneSpdX : geneSpdY;
        if (AllocZeroedFloats(speeds, static_cast<std::size_t>(RoundUp4(grainCount))) != 0)
            return -1;
        // The speed genes move the positions every sample.
        const float rate = static_cast<float>(samplingRate);
        minimum = minimum / rate;
        maximum = maximum / rate;
    }
    float* const values[kGeneCount] = {geneX, geneY, geneSpdX.get(), geneSpdY.get(), geneAmp};
    if (geneMappers[gene].Init(values[gene], resolution, minimum, maximum, smoothing / 100.1f, 1.0f)
        != 0)
        return -1;

    long long entries = 0;
    for (const EvoGeneMapper& mapper : geneMappers)
        entries += mapper.resolution + 3;
    genesForked = entries >= kForkGeneEntries;
    return 0;
}

void EvoWorld::DrawStartingGenes() noexcept
{
    MotionRandom& random = EvoGeneRandom();
    for (const EvoGeneMapper& mapper : geneMappers)
        for (int k = 0; k < grainCount; ++k)
            mapper.values[k] = random.Draw() * (mapper.maximum - mapper.minimum) + mapper.minimum;
}

} // namespace MOTION_OBJECTS
