#pragma once
// "OT_ACCELERATOR", "CON_ACCELERATOR", "PERI_ACCELERATOR": a zone that turns
// the grains inside it, changes their speed and weighs their amplitude.

#include "co_AbstractZone.h"

namespace MOTION_OBJECTS {

class co_AcceleratorZone : public co_AbstractZone {
public:
    // The inputs come first in every shape; GAIN_TYPE exists only in the
    // one-time shape and moves the rectangle one index up, and only the
    // periodic shape has TRIGGER and INTERVAL.
    enum Prop : int {
        kGain = 0,
        kAcceleration = 1,
        kAngle = 2,

        kOtGainType = 3,
        kOtTop = 4,
        kOtBottom = 5,
        kOtLeft = 6,
        kOtRight = 7,

        kConTop = 3,
        kConBottom = 4,
        kConLeft = 5,
        kConRight = 6,

        kPeriTop = 3,
        kPeriBottom = 4,
        kPeriLeft = 5,
        kPeriRight = 6,
        kPeriTrigger = 7,
        kPeriInterval = 8,
    };

    explicit co_AcceleratorZone(int shape);
    CalcObject* CreateInstance() const override;
};

} // namespace MOTION_OBJECTS
