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
    // Property indices of the rectangle and the periodic pair, which move
    // with the properties each class and shape declares before them; -1
    // for TRIGGER and INTERVAL outside the periodic shape.
    int TopIndex() const { return topIndex; }
    int BottomIndex() const { return bottomIndex; }
    int LeftIndex() const { return leftIndex; }
    int RightIndex() const { return rightIndex; }
    int TriggerIndex() const { return triggerIndex; }
    int IntervalIndex() const { return intervalIndex; }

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
    int topIndex = -1;
    int bottomIndex = -1;
    int leftIndex = -1;
    int rightIndex = -1;
    int triggerIndex = -1;
    int intervalIndex = -1;
};

} // namespace MOTION_OBJECTS
