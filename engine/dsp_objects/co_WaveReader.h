#pragma once
// "WAVE_READER": reads its wave table at the position given by its input, in
// milliseconds.

#include "engine/core/CalcObject.h"

namespace DSP_OBJECTS {

class co_WaveReader : public CalcObject {
public:
    enum Prop : int { kPosition, kOutput };

    co_WaveReader();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace DSP_OBJECTS
