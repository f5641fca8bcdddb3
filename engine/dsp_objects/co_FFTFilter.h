#pragma once
// "FFT_FILTER": one input through a bank of linear-phase FIR filters, one per
// element, by block FFT convolution; one step for all. Each element's curve
// becomes a Hann-windowed kernel of half the FFT length at preparation; the
// body (DSP_OBJECTS::FFTFilter) runs on the audio thread.

#include "engine/core/CalcObject.h"

#include <memory>
#include <vector>

namespace DSP_OBJECTS {

class co_FFTElement;
struct FFTFilter;

class co_FFTFilter : public CalcObjectParent {
public:
    enum Prop : int { kInput, kFftSize };

    co_FFTFilter();
    ~co_FFTFilter() override;
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
    int AppendChild(CalcObject* child) override;

private:
    int CheckElements() const;

    std::unique_ptr<FFTFilter> body;
    // Children in append order; the object manager owns them.
    std::vector<co_FFTElement*> elements;
};

} // namespace DSP_OBJECTS
