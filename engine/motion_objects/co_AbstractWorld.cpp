#include "co_AbstractWorld.h"

#include "co_AbstractZone.h"
#include "engine/core/EngineErrors.h"

namespace MOTION_OBJECTS {

co_AbstractWorld::co_AbstractWorld()
{
    role = kObjectParent;
    category = kCategoryOther;
}

bool co_AbstractWorld::AppendZone(CalcObject* child)
{
    auto* zone = dynamic_cast<co_AbstractZone*>(child);
    if (zone == nullptr)
        return false;
    switch (zone->GetShape()) {
    case kZoneOneTime:
        otZones.push_back(zone);
        break;
    case kZoneContinuous:
        conZones.push_back(zone);
        break;
    default:
        periZones.push_back(zone);
        break;
    }
    return true;
}

int co_AbstractWorld::AppendSensor(co_Sensor* child)
{
    if (sensor != nullptr)
        return SetErrorMessage(kErrTooManyChildren);
    sensor = child;
    return 0;
}

} // namespace MOTION_OBJECTS
