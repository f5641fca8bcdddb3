#pragma once
// "FFT_FILTER": one input through a bank of linear-phase FIR filters, one per
// element, by block FFT convolution; one step for all.

#include "engine/core/CalcObject.h"

#include <vector>

namespace DSP_OBJECTS {

class co_FFTElement;

class co_FFTFilter : public CalcObjectParent {
public:
    enum Prop : int { kInput, kFftSize };

    co_FFTFilter();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
    int AppendChild(CalcObject* child) override;

private:
    // Children in append order; the object manager owns them.
    std::vector<co_FFTElement*> elements;
};

} // namespace DSP_OBJECTS
