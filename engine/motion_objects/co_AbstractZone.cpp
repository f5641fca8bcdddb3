#include "co_AbstractZone.h"

#include <stdexcept>

namespace MOTION_OBJECTS {

co_AbstractZone::co_AbstractZone(int shape) : shape(shape)
{
    if (shape != kZoneOneTime && shape != kZoneContinuous && shape != kZonePeriodic)
        throw std::logic_error("zone of unknown shape");
    role = kObjectChild;
    category = kCategoryOther;
}

void co_AbstractZone::AddRectProps()
{
    topIndex = AddProp(kPropFloat, kRoleParameter4, L"TOP");
    bottomIndex = AddProp(kPropFloat, kRoleParameter4, L"BOTTOM");
    leftIndex = AddProp(kPropFloat, kRoleParameter4, L"LEFT");
    rightIndex = AddProp(kPropFloat, kRoleParameter4, L"RIGHT");
}

void co_AbstractZone::AddShapeProps()
{
    if (shape != kZonePeriodic)
        return;
    triggerIndex = AddPropIntDefault(kPropInt, kRoleParameter4, L"TRIGGER", Between(0, 32), 0);
    intervalIndex = AddProp(kPropFloat, kRoleInput, L"INTERVAL");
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
