#include "co_LoWorld.h"

#include "co_Grain.h"
#include "co_Sensor.h"
#include "engine/core/EngineErrors.h"

#include <new>

namespace MOTION_OBJECTS {

co_LoWorld::co_LoWorld()
{
    className = L"LD_WORLD";
}

CalcObject* co_LoWorld::CreateInstance() const
{
    return new (std::nothrow) co_LoWorld();
}

int co_LoWorld::AppendChild(CalcObject* child)
{
    if (AppendZone(child))
        return 0;
    if (auto* grain = dynamic_cast<co_Grain*>(child)) {
        grains.push_back(grain);
        return 0;
    }
    if (auto* childSensor = dynamic_cast<co_Sensor*>(child))
        return AppendSensor(childSensor);
    return SetErrorMessage(kErrChildNotAccepted);
}

int co_LoWorld::AllocateOutputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_LoWorld::BindInputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_LoWorld::ReleaseDSP()
{
    return 0;
}

} // namespace MOTION_OBJECTS
