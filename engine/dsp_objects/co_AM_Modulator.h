#pragma once
// "AM_MODULATOR": one modulator of an AM_MATRIX; MODE says how it acts on
// every carrier.

#include "engine/core/CalcObject.h"

namespace DSP_OBJECTS {

class co_AM_Modulator : public CalcObject {
public:
    enum Prop : int { kInput, kMode };

    co_AM_Modulator();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace DSP_OBJECTS
