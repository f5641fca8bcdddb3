#pragma once
// "OSCILLATOR": a phase accumulator driven by PITCH in Hz giving a pulse,
// falling ramp or sine shaped by PW, with a phase that a trigger resets.
// Its body runs in place in the interpreter on the audio thread.

#include "engine/core/CalcObject.h"

#include <memory>

namespace DSP_OBJECTS {

struct Oscillator;

class co_Oscillator : public CalcObject {
public:
    enum Prop : int { kPitch, kPw, kWaveform, kOutput, kSyncTrigger, kInitialPhase };

    co_Oscillator();
    ~co_Oscillator() override;
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;

private:
    std::unique_ptr<Oscillator> body;
};

} // namespace DSP_OBJECTS
