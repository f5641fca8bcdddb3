#pragma once
// "OT_TELEPORT", "PERI_TELEPORT": a zone that moves the grains inside it to
// their mirror image in the zone or to a random place in it. There is no
// continuous teleport.

#include "co_AbstractZone.h"

namespace MOTION_OBJECTS {

class co_TeleportZone : public co_AbstractZone {
public:
    // The rectangle has the same indices in both shapes; only the periodic
    // shape has TRIGGER and INTERVAL.
    enum Prop : int {
        kDirection = 0,
        kTop = 1,
        kBottom = 2,
        kLeft = 3,
        kRight = 4,
        kPeriTrigger = 5,
        kPeriInterval = 6,
    };

    // `shape` is kZoneOneTime or kZonePeriodic.
    explicit co_TeleportZone(int shape);
    CalcObject* CreateInstance() const override;
};

} // namespace MOTION_OBJECTS
