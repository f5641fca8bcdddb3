#pragma once
// "DELAY_TAP_C": a tap of a DELAY_BODY with a time and feedback fixed at
// preparation, read at whole samples.

#include "engine/core/CalcObject.h"

namespace DSP_OBJECTS {

class co_DelayTapCon : public CalcObject {
public:
    enum Prop : int { kTime, kFeedBack, kOutput };

    co_DelayTapCon();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace DSP_OBJECTS
