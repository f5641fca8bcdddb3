#pragma once
// "OT_REFLECTOR", "PERI_REFLECTOR": a zone that reverses the direction of
// the grains inside it, scales their speed up to a limit and weighs their
// amplitude. There is no continuous reflector.

#include "co_AbstractZone.h"

namespace MOTION_OBJECTS {

class co_ReflectorZone : public co_AbstractZone {
public:
    // GAIN_TYPE exists only in the one-time shape and moves the rectangle
    // one index up; only the periodic shape has TRIGGER and INTERVAL.
    enum Prop : int {
        kDirection = 0,
        kReflectance = 1,
        kGain = 2,
        kLimitSpeed = 3,

        kOtGainType = 4,
        kOtTop = 5,
        kOtBottom = 6,
        kOtLeft = 7,
        kOtRight = 8,

        kPeriTop = 4,
        kPeriBottom = 5,
        kPeriLeft = 6,
        kPeriRight = 7,
        kPeriTrigger = 8,
        kPeriInterval = 9,
    };

    // `shape` is kZoneOneTime or kZonePeriodic.
    explicit co_ReflectorZone(int shape);
    CalcObject* CreateInstance() const override;
};

} // namespace MOTION_OBJECTS
