#pragma once
// "CONVOLVER": one input convolved with every element's impulse response by
// uniformly partitioned FFT convolution, delayed by one partition; one step
// for all. The body (DSP_OBJECTS::Convolver) runs on the audio thread and
// forks OpenMP teams from it.

#include "engine/core/CalcObject.h"

#include <memory>
#include <vector>

namespace DSP_OBJECTS {

class co_ConvolverElement;
struct Convolver;

class co_Convolver : public CalcObjectParent {
public:
    enum Prop : int { kInput, kFftSize };

    co_Convolver();
    ~co_Convolver() override;
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
    int AppendChild(CalcObject* child) override;

private:
    std::unique_ptr<Convolver> body;
    // Children in append order; the object manager owns them.
    std::vector<co_ConvolverElement*> elements;
};

} // namespace DSP_OBJECTS
