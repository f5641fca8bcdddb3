#include "co_HiWorld.h"

#include "co_Nozzle.h"
#include "co_Sensor.h"
#include "engine/core/DSPBuildContext.h"
#include "engine/core/DSPOpcode.h"
#include "engine/core/EngineErrors.h"

#include <new>

namespace MOTION_OBJECTS {

namespace {

// Beyond this ring size the doubled life table's indices leave the int
// range; no allocation of that size would succeed anyway.
constexpr double kMaxRingGrains = 0x1p30;

} // namespace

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

int co_HiWorld::AllocateOutputs(DSPBuildContext& context)
{
    if (sensor == nullptr || nozzle == nullptr)
        return SetErrorMessage(kErrNoChildren);
    const int rate = context.samplingRate;
    if (CreateState(rate) != 0)
        return -1;
    World& w = *state;
    const int totalSlot = PrepareSensor(context, rate, false);
    if (totalSlot < 0)
        return -1;

    // One grain is emitted per sample and lives LIFE ms: the product and
    // quotient in float, the rounding in double. A rate so low that not
    // even one grain lives (below 5000 Hz at LIFE 0.1) is refused like a
    // rate of 0: the ring would be empty and its gain infinite.
    const float lifeSamples = GetFloat(kLife) * static_cast<float>(rate) / 1000.0f;
    const double ring = static_cast<double>(lifeSamples) + 0.5;
    if (!(ring >= 1.0 && ring < kMaxRingGrains))
        return SetErrorMessage(kErrInternal);
    const int n = static_cast<int>(ring);
    if (w.AllocateGrains(n, true) != 0 || w.AllocateLifeTable(GetInt(kLifeCurve)) != 0)
        return -1;
    w.ringCursor = 0;
    w.outGain = static_cast<float>(1.0 / n);
    if (PrepareZones(rate) != 0)
        return -1;
    return AddStep(context, kOpWorldHi, &w, totalSlot);
}

// The step reads the pickup point, then the nozzle's five inputs, then the
// zones' ports.
int co_HiWorld::BindInputs(DSPBuildContext& context)
{
    if (BindSensorInputs(context) != 0)
        return -1;
    for (const int prop : {co_Nozzle::kPosX, co_Nozzle::kPosY, co_Nozzle::kAngle, co_Nozzle::kSpeed,
                           co_Nozzle::kAmp})
        if (CollectChildConnections(context, nozzle, prop) < 0)
            return -1;
    if (BindZoneInputs(context) != 0)
        return -1;
    return LinkStepInputs(context);
}

} // namespace MOTION_OBJECTS
