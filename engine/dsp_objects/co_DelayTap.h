#pragma once
// "DELAY_TAP": a tap of a DELAY_BODY whose time and feedback are signals,
// read between samples linearly or by windowed sinc.

#include "engine/core/CalcObject.h"

namespace DSP_OBJECTS {

class co_DelayTap : public CalcObject {
public:
    enum Prop : int { kTime, kFeedBack, kOutput, kAccuracy };

    co_DelayTap();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace DSP_OBJECTS
