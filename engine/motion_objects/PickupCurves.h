#pragma once
// The sensor's seven pickup laws: the response to a grain at offset
// (dx, dy) from the pickup point. Laws 1, 2 and 4 read the engine's sinc and
// Gaussian tables, laws 5 to 7 the sensor's guarded copy of TABLE, whose
// guard values let an interpolation read one entry past either end.
//
// Every range test is written so that NaN fails it: a grain whose offset is
// not a number, or so large that its scaled distance overflows, is not
// heard, and no table index is ever formed from such a value. Speeds can
// grow without bound (an accelerator without a limit compounds on every
// sample), so such grains are a normal run-time case, not an error.

#include "World.h"

#include <cmath>

namespace MOTION_OBJECTS::pickup {

// T at r, interpolated; 0 outside [0, n). The upper product in float, the
// lower product and the sum in double.
[[gnu::always_inline]] inline float EngineTableAt(const LookupTable& t, float r) noexcept
{
    if (!(r >= 0.0f) || !(r < t.nFloat))
        return 0.0f;
    const int k = static_cast<int>(r);
    const float f = r - static_cast<float>(k);
    return static_cast<float>(static_cast<double>(t.data[k + 1] * f)
                              + static_cast<double>(t.data[k]) * (1.0 - static_cast<double>(f)));
}

// TABLE interpolated at 0 <= r < n, wrapping from its last value to its
// first through the guards.
[[gnu::always_inline]] inline float SensorInterpolated(const float* s, float r) noexcept
{
    const float p = r + 8.0f;
    const int k = static_cast<int>(p);
    const float f = p - static_cast<float>(k);
    return static_cast<float>(static_cast<double>(s[k]) * (1.0 - static_cast<double>(f))
                              + static_cast<double>(s[k + 1] * f));
}

// TABLE[r truncated] for 0 <= r < n.
[[gnu::always_inline]] inline float SensorPlain(const float* s, float r) noexcept
{
    return s[static_cast<int>(r + 8.0f)];
}

template <bool kInterpolated>
[[gnu::always_inline]] inline float SensorAt(const float* s, float r) noexcept
{
    return kInterpolated ? SensorInterpolated(s, r) : SensorPlain(s, r);
}

// value × (1 − b), the product in double.
[[gnu::always_inline]] inline float TimesOneMinus(float value, float b) noexcept
{
    return static_cast<float>(static_cast<double>(value) * (1.0 - static_cast<double>(b)));
}

} // namespace MOTION_OBJECTS::pickup

namespace MOTION_OBJECTS {

// The response of law kLaw (1 to 7). The table laws read TABLE with
// interpolation in one world kind and plainly in the other: laws 5 and 6
// interpolate in the low-density world, law 7 in the high-density world.
template <int kLaw, bool kLowDensity>
[[gnu::always_inline]] inline float PickupResponse(const World& w, float dx, float dy) noexcept
{
    using namespace pickup;
    if constexpr (kLaw == 1 || kLaw == 4) {
        const float r = std::sqrt(dx * dx + dy * dy) * w.pickupScale;
        return EngineTableAt(kLaw == 1 ? w.sincTable : w.gaussTable, r);
    } else if constexpr (kLaw == 2) {
        const float a = std::fabs(dx * w.pickupScale);
        const float b = std::fabs(dy * w.pickupScaleY);
        if (!(b <= 1.0f) || !(a < w.sincTable.nFloat))
            return 0.0f;
        return TimesOneMinus(w.sincTable.data[static_cast<int>(a)], b);
    } else if constexpr (kLaw == 3) {
        const float a = std::fabs(dx * w.pickupScale);
        const float b = std::fabs(dy * w.pickupScaleY);
        if (!(a <= 1.0f) || !(b <= 1.0f))
            return 0.0f;
        return static_cast<float>((1.0 - static_cast<double>(a)) * (1.0 - static_cast<double>(b)));
    } else if constexpr (kLaw == 5) {
        const float r = std::sqrt(dx * dx + dy * dy) * w.pickupScale;
        if (!(r < w.sensorTableCountF))
            return 0.0f;
        return SensorAt<kLowDensity>(w.sensorTable.get(), r);
    } else if constexpr (kLaw == 6) {
        const float a = std::fabs(dx * w.pickupScale);
        const float b = std::fabs(dy * w.pickupScaleY);
        if (!(b <= 1.0f) || !(a < w.sensorTableCountF))
            return 0.0f;
        return TimesOneMinus(SensorAt<kLowDensity>(w.sensorTable.get(), a), b);
    } else {
        static_assert(kLaw == 7, "pickup laws are 1 to 7");
        // Only grains at or left of the pickup point are heard.
        if (dx > 0.0f)
            return 0.0f;
        const float b = std::fabs(dy * w.pickupScaleY);
        const float a = -dx * w.pickupScale;
        if (!(b < 1.0f) || !(a < w.sensorTableCountF))
            return 0.0f;
        return TimesOneMinus(SensorAt<!kLowDensity>(w.sensorTable.get(), a), b);
    }
}

} // namespace MOTION_OBJECTS
