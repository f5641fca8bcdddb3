#include "World.h"

#include "PickupCurves.h"
#include "ZoneBehaviour.h"
#include "engine/core/AlignedFloats.h"
#include "engine/core/EngineErrors.h"
#include "engine/core/ParallelLoop.h"
#include "engine/core/PortEvaluation.h"
#include "engine/dsp_objects/GuardedTable.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace MOTION_OBJECTS {

namespace {

constexpr double kPi = 3.14159265358979;

// Grain loops fork only from this many grains on. A grain costs 3 to 12 ns
// a sample; with a team of two forked every sample, 4096 and 8192 grains
// took 0.64 and 0.55 of the one-thread time, 1024 and 2048 grains no less
// than it (BM_GrainCount in tests/benchmarks/WorldBenchmarks.cpp).
constexpr int kMinForkGrains = 4096;

constinit MotionRandom grainRandom;

std::size_t PaddedToFour(std::size_t n)
{
    return (n + 3) & ~std::size_t{3};
}

// The velocity of ANGLE degrees (0 along +x, 90 along +y) and a magnitude:
// the angle in radians rounded to float, then sine and cosine in single
// precision.
void PolarToXY(float angleDeg, float magnitude, float& x, float& y) noexcept
{
    const float a = static_cast<float>(static_cast<double>(angleDeg) * kPi / 180.0);
    x = magnitude * std::cos(a);
    y = magnitude * std::sin(a);
}

} // namespace

MotionRandom& GrainRandom() noexcept
{
    return grainRandom;
}

int World::AllocateGrains(int count, bool ownPositions)
{
    const std::size_t stride = PaddedToFour(static_cast<std::size_t>(count));
    const std::size_t arrays = ownPositions ? 8 : 6;
    const int chunks = (count + kGrainsPerChunk - 1) / kGrainsPerChunk;
    if (AllocZeroedFloats(grainBlock, stride * arrays + static_cast<std::size_t>(chunks)) != 0)
        return -1;
    grainCount = count;
    chunkCount = chunks;
    float* next = grainBlock.get();
    for (float** array : {&amp, &velX, &velY, &dirX, &dirY, &speed}) {
        *array = next;
        next += stride;
    }
    if (ownPositions) {
        posX = next;
        posY = next + stride;
        next += 2 * stride;
    }
    chunkSums = next;
    return 0;
}

int World::AllocateLifeTable(int curve)
{
    const std::size_t entries = 2 * static_cast<std::size_t>(grainCount);
    if (AllocZeroedFloats(lifeTable, PaddedToFour(entries)) != 0)
        return -1;
    FillLifeCurveTable(lifeTable.get(), grainCount, curve);
    return 0;
}

int World::CopySensorTable(const float* values, int count)
{
    AlignedFloatPtr table = DSP_OBJECTS::MakeGuardedTable(values, count);
    if (table == nullptr)
        return SetErrorMessage(kErrInternal);
    sensorTable = std::move(table);
    sensorTableCount = count;
    sensorTableCountF = static_cast<float>(count);
    return 0;
}

int World::AllocateZones(int count, bool otMasks)
{
    if (count > 0) {
        zoneRecords.reset(new (std::nothrow) ZoneRecord[static_cast<std::size_t>(count)]);
        if (zoneRecords == nullptr)
            return SetErrorMessage(kErrInternal);
    }
    if (otMasks) {
        otMask.reset(new (std::nothrow)
                         OtZoneMask[PaddedToFour(static_cast<std::size_t>(grainCount))]());
        if (otMask == nullptr)
            return SetErrorMessage(kErrInternal);
    }
    return 0;
}

void FillLifeCurveTable(float* table, int n, int curve) noexcept
{
    const int m = n / 10;
    for (int i = 0; i < n; ++i) {
        float weight = 1.0f;
        if (curve == 0) {
            if (i < m) {
                const float angle = static_cast<float>(kPi * i / m);
                weight = static_cast<float>((1.0 - std::cos(static_cast<double>(angle))) / 2.0);
            }
        } else {
            const float exponent = static_cast<float>(n - i) / static_cast<float>(n);
            weight = static_cast<float>(std::pow(0.001, static_cast<double>(exponent)));
        }
        table[i] = weight;
        table[n + i] = weight;
    }
}

float World::DoDSPLo(const PortTerm* inputs, std::uint32_t clickEdges) noexcept
{
    FirePeriodicZones(*this, clickEdges, true);
    float px = 0.0f;
    float py = 0.0f;
    if (functionType != 0) {
        const PortTerm* t = inputs;
        px = EvaluatePort(t);
        py = EvaluatePort(t);
    }
    return StepAllGrains<true>(px, py, 0) * outGain;
}

float World::DoDSPHi(const PortTerm* inputs, std::uint32_t clickEdges) noexcept
{
    const PortTerm* t = inputs;
    const float px = EvaluatePort(t);
    const float py = EvaluatePort(t);
    const float x = EvaluatePort(t);
    const float y = EvaluatePort(t);
    const float angleDeg = EvaluatePort(t);
    const float speedPerSample = EvaluatePort(t);
    const float amplitude = EvaluatePort(t);
    EmitGrain(x, y, angleDeg, speedPerSample, amplitude);
    // The newest grain weighs entry N - 1, the oldest entry 0.
    const int lifeOffset = grainCount - 1 - ringCursor;
    FirePeriodicZones(*this, clickEdges, false);
    return StepAllGrains<false>(px, py, lifeOffset) * outGain;
}

// Writes the new grain over the oldest one of the ring. The nozzle's SPEED
// is per sample already.
void World::EmitGrain(float x, float y, float angleDeg, float speedPerSample,
                      float amplitude) noexcept
{
    float vx = 0.0f;
    float vy = 0.0f;
    PolarToXY(angleDeg, speedPerSample, vx, vy);
    const int k = ringCursor + 1 == grainCount ? 0 : ringCursor + 1;
    ringCursor = k;
    amp[k] = amplitude;
    posX[k] = x;
    posY[k] = y;
    velX[k] = vx;
    velY[k] = vy;
    dirX[k] = speedPerSample == 0.0f ? 0.0f : vx / speedPerSample;
    dirY[k] = speedPerSample == 0.0f ? 0.0f : vy / speedPerSample;
    speed[k] = speedPerSample;
    if (otMask != nullptr)
        otMask[k] = 0;
}

template <bool kLowDensity>
float World::StepAllGrains(float px, float py, int lifeOffset) noexcept
{
    switch (functionType) {
    case 1:
        return StepGrains<1, kLowDensity>(px, py, lifeOffset);
    case 2:
        return StepGrains<2, kLowDensity>(px, py, lifeOffset);
    case 3:
        return StepGrains<3, kLowDensity>(px, py, lifeOffset);
    case 4:
        return StepGrains<4, kLowDensity>(px, py, lifeOffset);
    case 5:
        return StepGrains<5, kLowDensity>(px, py, lifeOffset);
    case 6:
        return StepGrains<6, kLowDensity>(px, py, lifeOffset);
    case 7:
        return StepGrains<7, kLowDensity>(px, py, lifeOffset);
    default:
        return StepGrains<0, kLowDensity>(px, py, lifeOffset);
    }
}

template <int kLaw, bool kLowDensity>
float World::StepGrains(float px, float py, int lifeOffset) noexcept
{
    ForEachIndex(0, chunkCount, grainCount >= kMinForkGrains, [&](int c) {
        chunkSums[c] = StepChunk<kLaw, kLowDensity>(c, px, py, lifeOffset);
    });
    float sum = 0.0f;
    if constexpr (kLaw != 0)
        for (int c = 0; c < chunkCount; ++c)
            sum = sum + chunkSums[c];
    return sum;
}

// One chunk of grains: each heard where the previous sample left it, then
// acted on by the zones, then moved; law 0 hears nothing.
template <int kLaw, bool kLowDensity>
float World::StepChunk(int chunk, float px, float py, int lifeOffset) noexcept
{
    const int begin = chunk * kGrainsPerChunk;
    const int end = std::min(begin + kGrainsPerChunk, grainCount);
    float partial = 0.0f;
    if constexpr (kLaw != 0) {
        for (int i = begin; i < end; ++i) {
            const float value = PickupResponse<kLaw, kLowDensity>(*this, posX[i] - px,
                                                                  posY[i] - py);
            float contribution = value * amp[i];
            if constexpr (!kLowDensity)
                contribution = contribution * lifeTable[lifeOffset + i];
            // A grain outside the law's support adds exactly 0, whatever
            // its amplitude has grown to.
            if (value == 0.0f)
                contribution = 0.0f;
            if constexpr (kLowDensity)
                invSense[i] = contribution;
            partial = partial + contribution;
        }
    }
    ApplyZonesToGrains(*this, begin, end);
    AdvanceGrains(begin, end);
    return partial;
}

// Four grains at a time where the whole group is the world's; the last
// grains of a low-density world one by one, since the cells after its
// position blocks belong to other objects.
void World::AdvanceGrains(int begin, int end) noexcept
{
    int i = begin;
    for (; i + 4 <= end; i += 4) {
        _mm_store_ps(posX + i, _mm_add_ps(_mm_load_ps(posX + i), _mm_load_ps(velX + i)));
        _mm_store_ps(posY + i, _mm_add_ps(_mm_load_ps(posY + i), _mm_load_ps(velY + i)));
    }
    for (; i < end; ++i) {
        posX[i] = posX[i] + velX[i];
        posY[i] = posY[i] + velY[i];
    }
}

} // namespace MOTION_OBJECTS
