#pragma once
// "FILTER": a biquad low-pass, high-pass or band-pass whose frequency and Q
// are inputs, so the coefficients follow them sample by sample. Its body
// runs in place in the interpreter on the audio thread.

#include "engine/core/CalcObject.h"

#include <memory>

namespace DSP_OBJECTS {

struct IIRFilter;

class co_IIRFilter : public CalcObject {
public:
    enum Prop : int { kInput, kFreq, kQ, kType, kOutput };

    co_IIRFilter();
    ~co_IIRFilter() override;
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;

private:
    std::unique_ptr<IIRFilter> body;
};

} // namespace DSP_OBJECTS
