#pragma once
// "SWITCH_ELEMENT": one channel of a SWITCH, choosing among four inputs.

#include "engine/core/CalcObject.h"

namespace DSP_OBJECTS {

class co_SwitchElement : public CalcObject {
public:
    enum Prop : int { kInputA, kInputB, kInputC, kInputD, kOutput };

    co_SwitchElement();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace DSP_OBJECTS
