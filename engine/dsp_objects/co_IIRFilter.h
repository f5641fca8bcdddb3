#pragma once
// "FILTER": a biquad low-pass, high-pass or band-pass whose frequency and Q
// are inputs, so the coefficients follow them sample by sample.

#include "engine/core/CalcObject.h"

namespace DSP_OBJECTS {

class co_IIRFilter : public CalcObject {
public:
    enum Prop : int { kInput, kFreq, kQ, kType, kOutput };

    co_IIRFilter();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace DSP_OBJECTS
