#pragma once
// "AM_MATRIX": every carrier combined with every modulator by the modulator's
// mode and summed; one step for all, whose body the interpreter calls on
// the audio thread.

#include "engine/core/CalcObject.h"

#include <memory>
#include <vector>

namespace DSP_OBJECTS {

class co_AM_Carrier;
class co_AM_Modulator;
struct AM_Matrix;

class co_AM_Matrix : public CalcObjectParent {
public:
    co_AM_Matrix();
    ~co_AM_Matrix() override;
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
    int AppendChild(CalcObject* child) override;

private:
    std::unique_ptr<AM_Matrix> body;
    // Children in append order; the object manager owns them.
    std::vector<co_AM_Modulator*> modulators;
    std::vector<co_AM_Carrier*> carriers;
};

} // namespace DSP_OBJECTS
