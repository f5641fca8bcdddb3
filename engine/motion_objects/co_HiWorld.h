#pragma once
// "HD_WORLD": the high-density particle world. Its one nozzle emits a new
// grain on every sample into a ring of grains, each of which lives "LIFE"
// milliseconds, weighted over its life by "LIFE_CURVE"; zones act on the
// grains and the required sensor turns them into the world's sound.

#include "co_AbstractWorld.h"

namespace MOTION_OBJECTS {

class co_Nozzle;

class co_HiWorld : public co_AbstractWorld {
public:
    enum Prop : int { kLife, kLifeCurve };

    co_HiWorld();
    CalcObject* CreateInstance() const override;
    // Takes zones without limit, one nozzle and one sensor.
    int AppendChild(CalcObject* child) override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;

private:
    co_Nozzle* nozzle = nullptr;
};

} // namespace MOTION_OBJECTS
