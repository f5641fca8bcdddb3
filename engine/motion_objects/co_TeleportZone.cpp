/*
 * Sets up the teleport zone's properties, with the shape selecting the class key while the
 * rectangle's indices stay the same.
 */
#include "co_TeleportZone.h"

#include <new>
#include <stdexcept>

namespace MOTION_OBJECTS {

namespace {

const wchar_t* TeleportKey(int shape)
{
    switch (shape) {
    case kZoneOneTime:
        return L"OT_TELEPORT";
    case kZonePeriodic:
        return L"PERI_TELEPORT";
    default:
        throw std::logic_error("teleport zone of a shape without a key");
    }
}

} // namespace

co_TeleportZone::co_TeleportZone(int shape) : co_AbstractZone(shape)
{
    className = TeleportKey(shape);
    AddPropIntDefault(kDirection, kPropInt, kRoleParameter4, L"DIRECTION", Between(0, 3), 0);
    AddRectProps(kTop);
    // The rectangle fills indices 1 to 4, so the periodic shape's TRIGGER follows at 5.
    AddShapeProps(kPeriTrigger);
}

CalcObject* co_TeleportZone::CreateInstance() const
{
    return new (std::nothrow) co_TeleportZone(GetShape());
}

} // namespace MOTION_OBJECTS
