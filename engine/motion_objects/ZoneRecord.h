#pragma once
// A zone as its world's step uses it: the rectangle, what the zone does to
// a grain inside it, this sample's input values and the periodic zones'
// timer. The world makes one record per zone at preparation, in the order
// continuous, one-time, periodic; the step changes the input fields, the
// timer, the firing flag and the rotation cache on the calling thread only,
// and the grain loops only read the records.

#include "engine/core/DSPEngine.h"

#include <cstdint>

namespace MOTION_OBJECTS {

enum ZoneEffect : int {
    kEffectReflect = 1,
    kEffectAccelerate = 2,
    kEffectReflectSetGain = 3,    // a reflector whose GAIN sets the amplitude
    kEffectAccelerateSetGain = 4, // an accelerator whose GAIN sets the amplitude
    kEffectTeleport = 5,
};

// One bit per one-time zone of the world: set while the grain is inside
// that zone, so the zone acts once per entry.
using OtZoneMask = std::uint32_t;

struct ZoneRecord {
    int kind = 0; // ZoneEffect
    float top = 0.0f;
    float bottom = 0.0f;
    float left = 0.0f;
    float right = 0.0f;

    // Periodic zones: seconds since the interval last fired, the click bit
    // of TRIGGER, and whether the zone acts on this sample.
    float timer = 0.0f;
    std::uint32_t triggerMask = 0;
    bool fired = false;

    // The zone's first input port; null for a zone without inputs.
    const PortTerm* inputTerms = nullptr;

    // One-time zones: the zone's bit in each grain's mask and its complement.
    OtZoneMask otBit = 0;
    OtZoneMask otClearMask = 0;

    // Reflectors: this sample's inputs, which directions flip (bit 0 x,
    // bit 1 y) and the highest speed in units per sample.
    float reflectance = 0.0f;
    float gain = 0.0f; // accelerators too
    int reflectMode = 0;
    float limitSpeed = 0.0f;

    // Accelerators: this sample's inputs; the continuous shape's per-second
    // factors (0 for the other shapes); the values a grain gets on this
    // sample, scaled by those factors, and the rotation of that angle,
    // recomputed only when the angle changes.
    float acceleration = 0.0f;
    float angle = 0.0f;
    float angleFactor = 0.0f;
    float rateFactor = 0.0f;
    float effectiveAcceleration = 0.0f;
    float effectiveGain = 0.0f;
    float cachedAngle = 0.0f;
    float cosAngle = 1.0f;
    float sinAngle = 0.0f;

    // Teleports: 1 mirror x, 2 mirror y, 3 mirror both, 4 a random place.
    int teleportMode = 0;
};

} // namespace MOTION_OBJECTS
