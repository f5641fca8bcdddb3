/*
 * Declares the properties of one accelerator class for three shapes, with the shape given at
 * construction deciding the key, the optional GAIN_TYPE and where the rectangle starts.
 */
#include "co_AcceleratorZone.h"

#include <new>

namespace MOTION_OBJECTS {

namespace {

const wchar_t* AcceleratorKey(int shape)
{
    switch (shape) {
    case kZoneOneTime:
        return L"OT_ACCELERATOR";
    case kZoneContinuous:
        return L"CON_ACCELERATOR";
    // Only the periodic shape can get here, because the base constructor has already thrown for
    // unknown values.
    default:
        return L"PERI_ACCELERATOR";
    }
}

} // namespace

co_AcceleratorZone::co_AcceleratorZone(int shape) : co_AbstractZone(shape)
{
    className = AcceleratorKey(shape);
    AddProp(kGain, kPropFloat, kRoleInput, L"GAIN");
    AddProp(kAcceleration, kPropFloat, kRoleInput, L"ACCELERATION");
    AddProp(kAngle, kPropFloat, kRoleInput, L"ANGLE");
    if (shape == kZoneOneTime)
        AddPropIntDefault(kOtGainType, kPropInt, kRoleParameter4, L"GAIN_TYPE", Between(0, 1), 0);
    // GAIN_TYPE occupies index 3 in the one-time shape, so TOP to RIGHT become 4 to 7 there and 3
    // to 6 otherwise.
    AddRectProps(shape == kZoneOneTime ? kOtTop : kConTop);
    AddShapeProps(kPeriTrigger);
}

CalcObject* co_AcceleratorZone::CreateInstance() const
{
    return new (std::nothrow) co_AcceleratorZone(GetShape());
}

} // namespace MOTION_OBJECTS
