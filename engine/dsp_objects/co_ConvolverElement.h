#pragma once
// "CONVOLVER_ELEMENT": one impulse response of a CONVOLVER and its output.

#include "engine/core/CalcObject.h"

namespace DSP_OBJECTS {

class co_ConvolverElement : public CalcObject {
public:
    enum Prop : int { kOutput, kIr };

    co_ConvolverElement();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace DSP_OBJECTS
