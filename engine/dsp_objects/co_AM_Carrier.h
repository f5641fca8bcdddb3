/*
 * Declares a child object that holds an input and an output property, while the parent matrix
 * assigns its slot and collects its connections.
 */
#pragma once
// "AM_CARRIER": one carrier of an AM_MATRIX.

#include "engine/core/CalcObject.h"

namespace DSP_OBJECTS {

class co_AM_Carrier : public CalcObject {
public:
    enum Prop : int { kInput, kOutput };

    co_AM_Carrier();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace DSP_OBJECTS
