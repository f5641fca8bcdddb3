#pragma once
// "AUDIO_RECEIVE": brings one input plane into the network as a signal.

#include "engine/core/CalcObject.h"

namespace DSP_OBJECTS {

class co_AudioReceive : public CalcObject {
public:
    enum Prop : int { kReceive };

    co_AudioReceive();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace DSP_OBJECTS
