#pragma once
// "DISTORTION": a wave folder; the input times the gain is folded back into
// [-1, 1] by the push-back factor (0 clips, 100 reflects). Its body runs in
// place in the interpreter on the audio thread.

#include "engine/core/CalcObject.h"

#include <memory>

namespace DSP_OBJECTS {

struct Distortion;

class co_Distortion : public CalcObject {
public:
    enum Prop : int { kInput, kGain, kOutput, kPushBack };

    co_Distortion();
    ~co_Distortion() override;
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;

private:
    std::unique_ptr<Distortion> body;
};

} // namespace DSP_OBJECTS
