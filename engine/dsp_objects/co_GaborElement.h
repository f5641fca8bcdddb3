/*
 * Declares a child object that only holds one signal input and one envelope output, while its
 * parent does the building and measuring.
 */
#pragma once
// "GABOR_ELEMENT": one channel of a GABOR_FILTER.

#include "engine/core/CalcObject.h"

namespace DSP_OBJECTS {

class co_GaborElement : public CalcObject {
public:
    enum Prop : int { kInput, kEnvelope };

    co_GaborElement();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace DSP_OBJECTS
