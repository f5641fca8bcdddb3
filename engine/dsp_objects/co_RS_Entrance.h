#pragma once
// "RS_ENTRANCE": brings an outer signal into a RESAMPLER's inner program,
// converted to the inner rate.

#include "engine/core/CalcObject.h"

namespace DSP_OBJECTS {

class co_RS_Entrance : public CalcObject {
public:
    enum Prop : int { kReceive, kSend };

    co_RS_Entrance();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace DSP_OBJECTS
