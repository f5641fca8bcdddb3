#include "co_ReflectorZone.h"

#include <new>
#include <stdexcept>

namespace MOTION_OBJECTS {

namespace {

const wchar_t* ReflectorKey(int shape)
{
    switch (shape) {
    case kZoneOneTime:
        return L"OT_REFLECTOR";
    case kZonePeriodic:
        return L"PERI_REFLECTOR";
    default:
        throw std::logic_error("reflector zone of a shape without a key");
    }
}

} // namespace

co_ReflectorZone::co_ReflectorZone(int shape) : co_AbstractZone(shape)
{
    className = ReflectorKey(shape);
    AddPropIntRange(kPropInt, kRoleParameter4, L"DIRECTION", Between(0, 2));
    AddProp(kPropFloat, kRoleInput, L"REFLECTANCE");
    AddProp(kPropFloat, kRoleInput, L"GAIN");
    AddProp(kPropFloat, kRoleParameter4, L"LIMIT_SPEED");
    if (shape == kZoneOneTime)
        AddPropIntDefault(kPropInt, kRoleParameter4, L"GAIN_TYPE", Between(0, 1), 0);
    AddRectProps();
    AddShapeProps();
}

CalcObject* co_ReflectorZone::CreateInstance() const
{
    return new (std::nothrow) co_ReflectorZone(GetShape());
}

} // namespace MOTION_OBJECTS
