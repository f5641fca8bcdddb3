/*
 * Holds what every zone shares: its fixed shape and the positions of its properties. A derived
 * constructor declares its own properties first, then calls AddRectProps and AddShapeProps with
 * the next index.
 */
#include "co_AbstractZone.h"

#include <stdexcept>

namespace MOTION_OBJECTS {

co_AbstractZone::co_AbstractZone(int shape) : shape(shape)
{
    // The shape is const and later selects keys and properties, so an unknown value has to stop
    // construction here.
    if (shape != kZoneOneTime && shape != kZoneContinuous && shape != kZonePeriodic)
        throw std::logic_error("zone of unknown shape");
    role = kObjectChild;
    category = kCategoryOther;
}

void co_AbstractZone::AddRectProps(int top)
{
    topIndex = top;
    bottomIndex = top + 1;
    leftIndex = top + 2;
    rightIndex = top + 3;
    AddProp(topIndex, kPropFloat, kRoleParameter4, L"TOP");
    AddProp(bottomIndex, kPropFloat, kRoleParameter4, L"BOTTOM");
    AddProp(leftIndex, kPropFloat, kRoleParameter4, L"LEFT");
    AddProp(rightIndex, kPropFloat, kRoleParameter4, L"RIGHT");
}

void co_AbstractZone::AddShapeProps(int trigger)
{
    // Other shapes keep -1 in both indices, so a derived class can make this call unconditionally,
    // whatever index it passes.
    if (shape != kZonePeriodic)
        return;
    triggerIndex = trigger;
    intervalIndex = trigger + 1;
    AddPropIntDefault(triggerIndex, kPropInt, kRoleParameter4, L"TRIGGER", Between(0, 32), 0);
    AddProp(intervalIndex, kPropFloat, kRoleInput, L"INTERVAL");
}

// The world builds the zone's record and collects its inputs; the zone
// itself has nothing to prepare or free.
int co_AbstractZone::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_AbstractZone::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_AbstractZone::ReleaseDSP()
{
    return 0;
}

} // namespace MOTION_OBJECTS
