#pragma once
// "CONVOLVER": one input convolved with every element's impulse response by
// uniformly partitioned FFT convolution; one step for all.

#include "engine/core/CalcObject.h"

#include <vector>

namespace DSP_OBJECTS {

class co_ConvolverElement;

class co_Convolver : public CalcObjectParent {
public:
    enum Prop : int { kInput, kFftSize };

    co_Convolver();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
    int AppendChild(CalcObject* child) override;

private:
    // Children in append order; the object manager owns them.
    std::vector<co_ConvolverElement*> elements;
};

} // namespace DSP_OBJECTS
