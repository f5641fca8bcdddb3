#pragma once
// "WT_OSC_OUT": one voice of a WAVETABLE_OSC, looping or one-shot, started or
// restarted by its trigger number.

#include "engine/core/CalcObject.h"

namespace DSP_OBJECTS {

class co_WaveTableOSC_Out : public CalcObject {
public:
    enum Prop : int { kPitch, kType, kTrigger, kOutput };

    co_WaveTableOSC_Out();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace DSP_OBJECTS
