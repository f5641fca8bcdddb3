#pragma once
// "AM_MATRIX": every carrier combined with every modulator by the modulator's
// mode and summed; one step for all.

#include "engine/core/CalcObject.h"

#include <vector>

namespace DSP_OBJECTS {

class co_AM_Carrier;
class co_AM_Modulator;

class co_AM_Matrix : public CalcObjectParent {
public:
    co_AM_Matrix();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
    int AppendChild(CalcObject* child) override;

private:
    // Children in append order; the object manager owns them.
    std::vector<co_AM_Modulator*> modulators;
    std::vector<co_AM_Carrier*> carriers;
};

} // namespace DSP_OBJECTS
