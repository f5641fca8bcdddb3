#pragma once
// The processing state of a particle world ("LD_WORLD", "HD_WORLD") and its
// per-sample step. The world's build passes fill the record; the engine's
// sample loop calls DoDSPLo or DoDSPHi on it once per sample on the audio
// thread. The record owns every array it allocates; a low-density world's
// positions and pickup outputs are views of the grains' signal values,
// which belong to the run object.
//
// Per sample, every grain is heard at the position the previous sample left
// it at, then the zones act on it, then it moves by its velocity. Each grain
// touches only its own entries, so the grains run in fixed chunks, forked
// over a team when there are enough of them; the chunks' pickup sums are
// added in chunk order, so the output does not depend on the team size.

#include "ZoneRecord.h"
#include "engine/core/AlignedFloats.h"
#include "engine/core/LookupTable.h"

#include <cstdint>
#include <memory>

namespace MOTION_OBJECTS {

struct World {
    // Grains per chunk of the grain loop; the pickup sum is added chunk by
    // chunk, so this fixes the order of the additions.
    static constexpr int kGrainsPerChunk = 64;

    // Allocation, each 0 or -1 after error 102. The per-grain arrays are
    // zeroed and padded to a multiple of four grains; positions are owned
    // only when `ownPositions` (the high-density world).
    int AllocateGrains(int count, bool ownPositions);
    // The doubled LifeCurveTable of `grainCount` entries for curve 0 or 1.
    int AllocateLifeTable(int curve);
    // The guarded copy of a pickup table: eight values from the other end
    // on either side, so an interpolation past the last value wraps.
    int CopySensorTable(const float* values, int count);
    // `count` zone records; one OtZoneMask per grain when `otMasks`.
    int AllocateZones(int count, bool otMasks);

    float DoDSPLo(const PortTerm* inputs, std::uint32_t clickEdges) noexcept;
    float DoDSPHi(const PortTerm* inputs, std::uint32_t clickEdges) noexcept;

    // Pickup.
    LookupTable sincTable;  // the run object's, not owned
    LookupTable gaussTable; // the run object's, not owned
    float pickupScale = 0.0f;
    float pickupScaleY = 0.0f;
    AlignedFloatPtr sensorTable; // guarded: TABLE[0] is entry 8
    int sensorTableCount = 0;
    float sensorTableCountF = 0.0f;
    int functionType = 0; // 0: no sensor, nothing is heard

    // Grains.
    int grainCount = 0;
    float* amp = nullptr;
    float* posX = nullptr;
    float* posY = nullptr;
    float* velX = nullptr; // per sample
    float* velY = nullptr;
    float* dirX = nullptr; // unit direction, (0, 0) at rest
    float* dirY = nullptr;
    float* speed = nullptr;    // per sample
    float* invSense = nullptr; // low density with a sensor
    AlignedFloatPtr lifeTable; // high density: 2 × grainCount weights
    int ringCursor = 0;        // high density: the newest grain
    float outGain = 0.0f;

    // Zones: records [0, conCount) continuous, [conCount, conOtCount)
    // one-time, [conOtCount, zoneCount) periodic.
    int conCount = 0;
    int conOtCount = 0;
    int zoneCount = 0;
    std::unique_ptr<ZoneRecord[]> zoneRecords;
    std::unique_ptr<OtZoneMask[]> otMask; // null without one-time zones
    float samplePeriod = 0.0f;            // seconds

private:
    void EmitGrain(float x, float y, float angleDeg, float speedPerSample,
                   float amplitude) noexcept;
    void UpdateZones(std::uint32_t clickEdges, bool lowDensity) noexcept;
    template <bool kLowDensity>
    float StepAllGrains(float px, float py, int lifeOffset) noexcept;
    template <int kLaw, bool kLowDensity>
    float StepGrains(float px, float py, int lifeOffset) noexcept;
    template <int kLaw, bool kLowDensity>
    float StepChunk(int chunk, float px, float py, int lifeOffset) noexcept;
    void AdvanceGrains(int begin, int end) noexcept;

    AlignedFloatPtr grainBlock; // every owned per-grain array
    float* chunkSums = nullptr; // in grainBlock
    int chunkCount = 0;
};

// Fills 2n entries: the weights of ages n-1 (entry 0) to 0 (entry n-1) for
// LIFE_CURVE 0 (raised-cosine fade over the oldest tenth) or 1 (exponential
// decay to 0.001), then the same n again.
void FillLifeCurveTable(float* table, int n, int curve) noexcept;

} // namespace MOTION_OBJECTS
