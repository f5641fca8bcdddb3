#pragma once
// "WAVETABLE_OSC": one stored table played by any number of voices, looping
// or one-shot, each at its own pitch; the body (WaveTableOSC) runs every
// voice in one step on the audio thread.

#include "engine/core/CalcObject.h"

#include <memory>
#include <vector>

namespace DSP_OBJECTS {

class co_WaveTableOSC_Out;
struct WaveTableOSC;

class co_WaveTableOSC : public CalcObjectParent {
public:
    enum Prop : int { kTable, kBasePitch, kSamplingRate, kAccuracy };

    co_WaveTableOSC();
    ~co_WaveTableOSC() override;
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
    int AppendChild(CalcObject* child) override;

private:
    int BuildVoices(DSPBuildContext& context);

    std::unique_ptr<WaveTableOSC> body;
    // Children in append order until the first preparation sorts them into
    // voice order; the object manager owns them.
    std::vector<co_WaveTableOSC_Out*> voices;
};

} // namespace DSP_OBJECTS
