#pragma once
// "EVO_GRAIN": one individual of an evolutionary world. Its outputs publish
// its genes X, Y and AMP and its playback gain; FEEDBACK takes back the
// sound that the surrounding network makes from them. The individual has
// no step of its own; its world reads and writes its slots.

#include "engine/core/CalcObject.h"

namespace MOTION_OBJECTS {

class co_EvoGrain : public CalcObject {
public:
    enum Prop : int { kPosX, kPosY, kAmp, kFeedback, kEval };

    co_EvoGrain();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace MOTION_OBJECTS
