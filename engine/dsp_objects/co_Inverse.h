#pragma once
// "INVERSE": the reciprocal of its input, limited to [MIN, MAX]; an input
// of 0 gives MAX. The interpreter calls its body on the audio thread.

#include "engine/core/CalcObject.h"

#include <memory>

namespace DSP_OBJECTS {

struct Inverse;

class co_Inverse : public CalcObject {
public:
    enum Prop : int { kInput, kOutput, kMax, kMin };

    co_Inverse();
    ~co_Inverse() override;
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;

private:
    std::unique_ptr<Inverse> body;
};

} // namespace DSP_OBJECTS
