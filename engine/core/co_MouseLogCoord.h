#pragma once
// "M_COORD_LOG": an exponential curve of the x or y coordinate, shifted by per-button ratios,
// smoothed.

#include "engine/core/CalcObject.h"

namespace UI_OBJECTS {

class co_MouseLogCoord : public CalcObject {
public:
    enum Prop : int { kPos, kXY, kRatioMin, kRatioMax, kLClickRatio, kRClickRatio };

    co_MouseLogCoord();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace UI_OBJECTS
