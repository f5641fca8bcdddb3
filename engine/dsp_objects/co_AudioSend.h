#pragma once
// "AUDIO_SEND": writes one signal of the network into one output plane.

#include "engine/core/CalcObject.h"

namespace DSP_OBJECTS {

class co_AudioSend : public CalcObject {
public:
    enum Prop : int { kSend };

    co_AudioSend();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace DSP_OBJECTS
