#pragma once
// Base of the zone classes: an axis-aligned rectangle inside a particle
// world that acts on the grains within it. A zone has no step of its own;
// its world turns it into a zone record at preparation and runs its effect
// inside the world's step.

#include "engine/core/CalcObject.h"

namespace MOTION_OBJECTS {

// How often a zone acts, fixed by the prefix of its class key.
enum ZoneKind : int {
    kZoneOneTime = 1,    // "OT_": once each time a grain enters
    kZoneContinuous = 2, // "CON_": on every sample a grain is inside
    kZonePeriodic = 3,   // "PERI_": on the samples on which the zone fires
};

class co_AbstractZone : public CalcObject {
public:
    int GetShape() const { return shape; }

    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;

protected:
    explicit co_AbstractZone(int shape);

    // TOP, BOTTOM, LEFT and RIGHT from index `top` on, declared after the
    // class's own properties.
    void AddRectProps(int top);
    // TRIGGER and INTERVAL from index `trigger` on, declared last and only
    // by periodic zones.
    void AddShapeProps(int trigger);

private:
    const int shape;
};

} // namespace MOTION_OBJECTS
