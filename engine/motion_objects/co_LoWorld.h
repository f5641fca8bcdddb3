#pragma once
// "LD_WORLD": the low-density particle world. Its particles are a fixed set
// of grains, each with its own start position, velocity and amplitude;
// zones act on them and an optional sensor turns them into the world's
// sound. The grains' positions and pickup shares are signal outputs that
// other objects read; the world's step writes them in place.

#include "co_AbstractWorld.h"

#include <vector>

namespace MOTION_OBJECTS {

class co_Grain;

class co_LoWorld : public co_AbstractWorld {
public:
    co_LoWorld();
    CalcObject* CreateInstance() const override;
    // Takes zones and grains without limit and one sensor.
    int AppendChild(CalcObject* child) override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;

private:
    // Gives one output of every grain a block of consecutive slots that
    // starts on a multiple of four, so the step reads and writes it as an
    // array over the grains.
    void AssignGrainSlots(DSPBuildContext& context, int prop);

    // In append order, which is the grain index everywhere in the world.
    std::vector<co_Grain*> grains;
};

} // namespace MOTION_OBJECTS
