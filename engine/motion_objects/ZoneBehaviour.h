#pragma once
// What the zones do in a world's step. ReadZoneInputs and FirePeriodicZones
// run on the calling thread before the grain loop and are the only per-
// sample writers of the records; ApplyZonesToGrains runs on one chunk of
// grains inside the grain loop, reads the records and writes the entries of
// that chunk's grains only.

#include "MotionRandom.h"
#include "World.h"
#include "engine/core/PortEvaluation.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

namespace MOTION_OBJECTS {

// An accelerator's values for this sample: a continuous zone's inputs are
// per second and scaled to one sample here, never in the input fields, so
// every grain it acts on in this sample gets the same factors. The rotation
// is recomputed only when the angle changes.
[[gnu::always_inline]] inline void UpdateAccelerator(ZoneRecord& z) noexcept
{
    float angle = z.angle;
    z.effectiveAcceleration = z.acceleration;
    z.effectiveGain = z.gain;
    if (z.angleFactor != 0.0f) {
        angle = z.angle * z.angleFactor;
        z.effectiveAcceleration = z.acceleration * z.rateFactor;
        z.effectiveGain = z.gain * z.rateFactor;
    }
    if (angle != z.cachedAngle) {
        z.cachedAngle = angle;
        z.cosAngle = static_cast<float>(std::cos(static_cast<double>(angle)));
        z.sinAngle = static_cast<float>(std::sin(static_cast<double>(angle)));
    }
}

// Reads a record's ports from `t` in the order the world collected them.
[[gnu::always_inline]] inline void ReadZoneInputs(ZoneRecord& z, const PortTerm* t) noexcept
{
    switch (z.kind) {
    case kEffectReflect:
    case kEffectReflectSetGain:
        z.reflectance = EvaluatePort(t);
        z.gain = EvaluatePort(t);
        break;
    case kEffectAccelerate:
    case kEffectAccelerateSetGain:
        z.gain = EvaluatePort(t);
        z.acceleration = EvaluatePort(t);
        z.angle = EvaluatePort(t);
        UpdateAccelerator(z);
        break;
    default:
        break;
    }
}

// The inputs of the continuous and one-time zones, every sample; then each
// periodic zone's INTERVAL and timer, and its other inputs on the samples
// on which it fires. A low-density world's zone with an INTERVAL of 0 or
// below fires only by its click bit; a high-density world's fires on every
// sample.
inline void FirePeriodicZones(World& w, std::uint32_t clickEdges, bool lowDensity) noexcept
{
    for (int k = 0; k < w.conOtCount; ++k)
        ReadZoneInputs(w.zoneRecords[k], w.zoneRecords[k].inputTerms);
    for (int k = w.conOtCount; k < w.zoneCount; ++k) {
        ZoneRecord& z = w.zoneRecords[k];
        const PortTerm* t = z.inputTerms;
        const float interval = EvaluatePort(t);
        z.timer += w.samplePeriod;
        if (z.timer > interval && (!lowDensity || interval > 0.0f)) {
            z.timer -= interval;
            ReadZoneInputs(z, t);
            z.fired = true;
        } else if ((z.triggerMask & clickEdges) != 0) {
            ReadZoneInputs(z, t);
            z.fired = true;
        } else {
            z.fired = false;
        }
    }
}

// The borders belong to the zone.
[[gnu::always_inline]] inline bool IsInsideZone(const ZoneRecord& z, float x, float y) noexcept
{
    return z.left <= x && x <= z.right && z.top <= y && y <= z.bottom;
}

inline void ApplyZoneEffect(World& w, const ZoneRecord& z, int i) noexcept
{
    switch (z.kind) {
    case kEffectReflect:
    case kEffectReflectSetGain: {
        const float s = w.speed[i] * z.reflectance;
        if ((z.reflectMode & 1) != 0)
            w.dirX[i] = 0.0f - w.dirX[i];
        if ((z.reflectMode & 2) != 0)
            w.dirY[i] = 0.0f - w.dirY[i];
        // A NaN or infinite speed takes the limit as well.
        const float limited = std::min(z.limitSpeed, s);
        w.speed[i] = limited;
        w.velX[i] = w.dirX[i] * limited;
        w.velY[i] = w.dirY[i] * limited;
        w.amp[i] = z.kind == kEffectReflect ? w.amp[i] * z.gain : z.gain;
        break;
    }
    case kEffectAccelerate:
    case kEffectAccelerateSetGain: {
        const float s = w.speed[i] * z.effectiveAcceleration;
        const float dx = w.dirX[i];
        const float dy = w.dirY[i];
        w.dirX[i] = z.cosAngle * dx - z.sinAngle * dy;
        w.dirY[i] = z.sinAngle * dx + z.cosAngle * dy;
        w.speed[i] = s;
        w.velX[i] = w.dirX[i] * s;
        w.velY[i] = w.dirY[i] * s;
        w.amp[i] = z.kind == kEffectAccelerate ? w.amp[i] * z.effectiveGain : z.effectiveGain;
        break;
    }
    default:
        switch (z.teleportMode) {
        case 1:
            w.posX[i] = z.left + z.right - w.posX[i];
            break;
        case 2:
            w.posY[i] = z.top + z.bottom - w.posY[i];
            break;
        case 3:
            w.posX[i] = z.left + z.right - w.posX[i];
            w.posY[i] = z.top + z.bottom - w.posY[i];
            break;
        default: {
            const float u1 = GrainRandom().Draw();
            w.posX[i] = (z.right - z.left) * u1 + z.left;
            const float u2 = GrainRandom().Draw();
            w.posY[i] = u2 * (z.bottom - z.top) + z.top;
            break;
        }
        }
        break;
    }
}

// A zone's rectangle in four lanes, for testing four grains at once.
struct ZoneBox {
    explicit ZoneBox(const ZoneRecord& z) noexcept
        : left(_mm_set1_ps(z.left)), right(_mm_set1_ps(z.right)), top(_mm_set1_ps(z.top)),
          bottom(_mm_set1_ps(z.bottom))
    {
    }

    // Lane j all ones when the grain at (x[j], y[j]) is inside; NaN
    // positions are outside.
    [[gnu::always_inline]] __m128 Inside(const float* x, const float* y) const noexcept
    {
        const __m128 px = _mm_load_ps(x);
        const __m128 py = _mm_load_ps(y);
        return _mm_and_ps(_mm_and_ps(_mm_cmple_ps(left, px), _mm_cmple_ps(px, right)),
                          _mm_and_ps(_mm_cmple_ps(top, py), _mm_cmple_ps(py, bottom)));
    }

    __m128 left, right, top, bottom;
};

// One zone on the grains [begin, end), begin a multiple of four: the
// continuous zones and the periodic zones that fire act on every grain
// inside; a one-time zone on a grain found inside with its bit clear, and
// the bit follows whether the grain is inside. Positions are read four at a
// time (the lanes past the last grain are another object's cells or
// padding, and are never acted on); each grain's entries are written only
// by the effects on that grain. Taking the zones one after another over the
// grains gives each grain the same sequence as taking the grains one by
// one: a zone's effect on a grain depends on that grain alone.
inline void ApplyZoneToGrains(World& w, const ZoneRecord& z, bool oneTime, int begin,
                              int end) noexcept
{
    const ZoneBox box(z);
    const float* const x = w.posX;
    const float* const y = w.posY;
    const int whole = begin + ((end - begin) & ~3);
    const auto act = [&w, &z](int g, int lanes) {
        for (; lanes != 0; lanes &= lanes - 1)
            ApplyZoneEffect(w, z, g + __builtin_ctz(static_cast<unsigned>(lanes)));
    };
    if (!oneTime) {
        int g = begin;
        for (; g < whole; g += 4)
            if (const int lanes = _mm_movemask_ps(box.Inside(x + g, y + g)); lanes != 0)
                act(g, lanes);
        if (g < end)
            act(g, _mm_movemask_ps(box.Inside(x + g, y + g)) & ((1 << (end - g)) - 1));
        return;
    }
    OtZoneMask* const masks = w.otMask.get();
    const __m128i bit = _mm_set1_epi32(static_cast<int>(z.otBit));
    for (int g = begin; g < end; g += 4) {
        const __m128i inside = _mm_castps_si128(box.Inside(x + g, y + g));
        const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + g));
        const __m128i armed = _mm_cmpeq_epi32(_mm_and_si128(mask, bit), _mm_setzero_si128());
        // The masks are padded to whole groups of four.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(masks + g),
                         _mm_or_si128(_mm_andnot_si128(bit, mask), _mm_and_si128(inside, bit)));
        int lanes = _mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(inside, armed)));
        if (end - g < 4)
            lanes &= (1 << (end - g)) - 1;
        if (lanes != 0)
            act(g, lanes);
    }
}

// Every zone in record order on the grains [begin, end): continuous zones,
// one-time zones, then the periodic zones that fire on this sample.
inline void ApplyZonesToGrains(World& w, int begin, int end) noexcept
{
    for (int k = 0; k < w.zoneCount; ++k) {
        const ZoneRecord& z = w.zoneRecords[k];
        if (k >= w.conOtCount && !z.fired)
            continue;
        ApplyZoneToGrains(w, z, k >= w.conCount && k < w.conOtCount, begin, end);
    }
}

} // namespace MOTION_OBJECTS
