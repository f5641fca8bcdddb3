#pragma once
// "M_CLICK": the two button levels, smoothed, and the trigger numbers a press toggles.

#include "engine/core/CalcObject.h"

namespace UI_OBJECTS {

class co_MouseClick : public CalcObject {
public:
    enum Prop : int { kLTrigger, kRTrigger, kLClick, kRClick };

    co_MouseClick();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace UI_OBJECTS
