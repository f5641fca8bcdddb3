#pragma once
// "COMP_ELEMENT": one channel of a COMPRESSOR and the gain applied to it.

#include "engine/core/CalcObject.h"

namespace DSP_OBJECTS {

class co_CompressorElement : public CalcObject {
public:
    enum Prop : int { kInput, kOutput, kGain };

    co_CompressorElement();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace DSP_OBJECTS
