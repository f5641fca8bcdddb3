#pragma once
// "FREQ_BAND": one analysis band of an evolutionary world, in which the
// world compares the level of every individual's sound with the target's.
// The world builds and runs the band's analyser itself.

#include "engine/core/CalcObject.h"

namespace MOTION_OBJECTS {

class co_FreqBand : public CalcObject {
public:
    enum Prop : int { kFreq, kWidth, kWeight };

    co_FreqBand();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace MOTION_OBJECTS
