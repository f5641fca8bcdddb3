#pragma once
// "FFT_ELEMENT": one filter of an FFT_FILTER, its curve given as frequencies
// in Hz and levels in dB.

#include "engine/core/CalcObject.h"

namespace DSP_OBJECTS {

class co_FFTElement : public CalcObject {
public:
    enum Prop : int { kOutput, kFreq, kGain };

    co_FFTElement();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace DSP_OBJECTS
