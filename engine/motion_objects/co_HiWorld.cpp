#include "co_HiWorld.h"

#include "co_Nozzle.h"
#include "co_Sensor.h"
#include "engine/core/EngineErrors.h"

#include <new>

namespace MOTION_OBJECTS {

co_HiWorld::co_HiWorld()
{
    className = L"HD_WORLD";
    AddPropFloatDefault(kLife, kPropFloat, kRoleParameter4, L"LIFE", Between(0.1f, 1000.0f), 1.0f);
    // 0: raised-cosine fade over the oldest tenth; 1: exponential decay.
    AddPropIntDefault(kLifeCurve, kPropInt, kRoleParameter4, L"LIFE_CURVE", Between(0, 1), 0);
}

CalcObject* co_HiWorld::CreateInstance() const
{
    return new (std::nothrow) co_HiWorld();
}

int co_HiWorld::AppendChild(CalcObject* child)
{
    if (AppendZone(child))
        return 0;
    if (auto* childNozzle = dynamic_cast<co_Nozzle*>(child)) {
        if (nozzle != nullptr)
            return SetErrorMessage(kErrTooManyChildren);
        nozzle = childNozzle;
        return 0;
    }
    if (auto* childSensor = dynamic_cast<co_Sensor*>(child))
        return AppendSensor(childSensor);
    return SetErrorMessage(kErrChildNotAccepted);
}

int co_HiWorld::AllocateOutputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_HiWorld::BindInputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_HiWorld::ReleaseDSP()
{
    return 0;
}

} // namespace MOTION_OBJECTS
