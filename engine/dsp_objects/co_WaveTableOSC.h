#pragma once
// "WAVETABLE_OSC": one stored table played by any number of voices, looping
// or one-shot, each at its own pitch; the body runs every voice in one step.

#include "engine/core/CalcObject.h"

#include <vector>

namespace DSP_OBJECTS {

class co_WaveTableOSC_Out;

class co_WaveTableOSC : public CalcObjectParent {
public:
    enum Prop : int { kTable, kBasePitch, kSamplingRate, kAccuracy };

    co_WaveTableOSC();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
    int AppendChild(CalcObject* child) override;

private:
    // Children in append order; the object manager owns them.
    std::vector<co_WaveTableOSC_Out*> voices;
};

} // namespace DSP_OBJECTS
