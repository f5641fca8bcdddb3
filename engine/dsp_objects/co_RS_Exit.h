#pragma once
// "RS_EXIT": takes a signal of a RESAMPLER's inner program out to the main
// program, converted to the outer rate.

#include "engine/core/CalcObject.h"

namespace DSP_OBJECTS {

class co_RS_Exit : public CalcObject {
public:
    enum Prop : int { kReceive, kSend };

    co_RS_Exit();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace DSP_OBJECTS
