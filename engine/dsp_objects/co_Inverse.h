#pragma once
// "INVERSE": the reciprocal of its input, limited to [MIN, MAX]; an input
// of 0 gives MAX.

#include "engine/core/CalcObject.h"

namespace DSP_OBJECTS {

class co_Inverse : public CalcObject {
public:
    enum Prop : int { kInput, kOutput, kMax, kMin };

    co_Inverse();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace DSP_OBJECTS
