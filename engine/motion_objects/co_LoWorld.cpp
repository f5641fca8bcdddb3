/*
 * Builds the processing step of a world whose grains are supplied as child objects. AppendChild
 * gathers the children, AllocateOutputs copies the grains' velocities and amplitudes into the
 * shared World state and reserves their output slots, and BindInputs then points that state at the
 * slots' cells. BindInputs needs a successful AllocateOutputs before it, since it uses the state,
 * the slot numbers and the first grain without testing them.
 */
#include "co_LoWorld.h"

#include "co_Grain.h"
#include "co_Sensor.h"
#include "engine/core/DSPBuildContext.h"
#include "engine/core/DSPOpcode.h"
#include "engine/core/EngineErrors.h"

#include <cmath>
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

int co_LoWorld::AllocateOutputs(DSPBuildContext& context)
{
    const int rate = context.samplingRate;
    if (CreateState(rate) != 0)
        return -1;
    World& w = *state;
    // Without a sensor the world is silent and its step has no output.
    int totalSlot = -1;
    if (sensor != nullptr) {
        totalSlot = PrepareSensor(context, rate, true);
        if (totalSlot < 0)
            return -1;
    }
    if (grains.empty())
        return SetErrorMessage(kErrNoChildren);
    const int n = static_cast<int>(grains.size());
    if (w.AllocateGrains(n, false) != 0)
        return -1;
    // Four grains give 0.25. The empty list was refused above, so the divisor is at least 1.
    w.outGain = static_cast<float>(1.0 / n);

    // SPD_X and SPD_Y are per second: a unit direction and a speed per
    // sample; a grain at rest keeps the direction (0, 0).
    const float rateF = static_cast<float>(rate);
    for (int i = 0; i < n; ++i) {
        const co_Grain& grain = *grains[static_cast<std::size_t>(i)];
        if (!grain.AreValuesReady())
            return SetErrorMessage(kErrValueNotSet);
        const float sx = grain.GetFloat(co_Grain::kSpdX);
        const float sy = grain.GetFloat(co_Grain::kSpdY);
        const float s = std::sqrt(sx * sx + sy * sy);
        // SPD_X 3 and SPD_Y 4 give s = 5 and the direction (0.6, 0.8); at 48000 Hz the speed is
        // about 0.000104 per sample. Dividing at s = 0 would put NaN into the direction and the
        // velocity.
        const float dx = s > 0.0f ? sx / s : sx;
        const float dy = s > 0.0f ? sy / s : sy;
        const float perSample = s / rateF;
        w.amp[i] = grain.GetFloat(co_Grain::kAmp);
        w.dirX[i] = dx;
        w.dirY[i] = dy;
        w.speed[i] = perSample;
        w.velX[i] = dx * perSample;
        w.velY[i] = dy * perSample;
    }

    // One call per property keeps each output in a block of its own; taking all the slots of one
    // grain together would interleave the outputs and break the array views set up in BindInputs.
    AssignGrainSlots(context, co_Grain::kPosX);
    AssignGrainSlots(context, co_Grain::kPosY);
    if (sensor != nullptr)
        AssignGrainSlots(context, co_Grain::kInvSense);
    if (PrepareZones(rate) != 0)
        return -1;
    return AddStep(context, kOpWorldLo, &w, totalSlot);
}

void co_LoWorld::AssignGrainSlots(DSPBuildContext& context, int prop)
{
    context.AlignSlots();
    for (co_Grain* grain : grains)
        grain->SetSlot(prop, context.TakeSlot());
}

// The grains' preset positions become their first output values; the
// views reach the value area, which exists from this pass on.
int co_LoWorld::BindInputs(DSPBuildContext& context)
{
    World& w = *state;
    const co_Grain& first = *grains.front();
    // Looking up the first grain's cell is enough: slots were handed out in list order, so grain i
    // lies i floats further on.
    w.posX = context.Cell(first.GetSlot(co_Grain::kPosX));
    w.posY = context.Cell(first.GetSlot(co_Grain::kPosY));
    if (sensor != nullptr)
        w.invSense = context.Cell(first.GetSlot(co_Grain::kInvSense));
    for (int i = 0; i < w.grainCount; ++i) {
        const co_Grain& grain = *grains[static_cast<std::size_t>(i)];
        w.posX[i] = grain.GetFloat(co_Grain::kPosX);
        w.posY[i] = grain.GetFloat(co_Grain::kPosY);
    }
    // The left operand runs first, so the sensor's inputs are bound before the zones', as in
    // co_HiWorld.
    if (BindSensorInputs(context) != 0 || BindZoneInputs(context) != 0)
        return -1;
    return LinkCollectedInputs(context);
}

} // namespace MOTION_OBJECTS
