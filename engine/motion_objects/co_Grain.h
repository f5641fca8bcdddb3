#pragma once
// "GRAIN": one particle of a low-density world: its start position,
// velocity and amplitude, its live position and its share of the world's
// sound. The grain has no step of its own; its world lays out the grain's
// output slots and moves it inside the world's step.

#include "engine/core/CalcObject.h"

namespace MOTION_OBJECTS {

class co_Grain : public CalcObject {
public:
    enum Prop : int { kPosX, kPosY, kInvSense, kSpdX, kSpdY, kAmp };

    co_Grain();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace MOTION_OBJECTS
