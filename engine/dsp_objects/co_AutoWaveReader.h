#pragma once
// "AUTO_WAVE_READER": reads its wave table from a position of its own that
// starts at INITIAL_POS and advances by SPEED every sample.

#include "engine/core/CalcObject.h"

namespace DSP_OBJECTS {

class co_AutoWaveReader : public CalcObject {
public:
    enum Prop : int { kSpeed, kOutput, kInitialPos };

    co_AutoWaveReader();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace DSP_OBJECTS
