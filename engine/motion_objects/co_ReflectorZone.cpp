/*
 * Sets up the reflector zone's properties for its two shapes, with the shape given to the
 * constructor deciding both the class key and the indices, and CreateInstance passing that shape
 * on.
 */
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
    AddPropIntRange(kDirection, kPropInt, kRoleParameter4, L"DIRECTION", Between(0, 2));
    AddProp(kReflectance, kPropFloat, kRoleInput, L"REFLECTANCE");
    AddProp(kGain, kPropFloat, kRoleInput, L"GAIN");
    AddProp(kLimitSpeed, kPropFloat, kRoleParameter4, L"LIMIT_SPEED");
    if (shape == kZoneOneTime)
        AddPropIntDefault(kOtGainType, kPropInt, kRoleParameter4, L"GAIN_TYPE", Between(0, 1), 0);
    AddRectProps(shape == kZoneOneTime ? kOtTop : kPeriTop);
    // Called for both shapes, although index 8 is the rectangle's right edge in the one-time
    // shape; only the periodic shape has TRIGGER there.
    AddShapeProps(kPeriTrigger);
}

CalcObject* co_ReflectorZone::CreateInstance() const
{
    return new (std::nothrow) co_ReflectorZone(GetShape());
}

} // namespace MOTION_OBJECTS
