#pragma once
// "M_COORD_GAUSS": a Gaussian bump of the pointer's distance from a centre, smoothed.

#include "engine/core/CalcObject.h"

namespace UI_OBJECTS {

class co_MouseGaussianCoord : public CalcObject {
public:
    enum Prop : int { kOutput, kCenterX, kCenterY, kV };

    co_MouseGaussianCoord();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace UI_OBJECTS
