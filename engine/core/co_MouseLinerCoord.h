#pragma once
// "M_COORD_LINER": the x or y coordinate plus per-button offsets, smoothed.

#include "engine/core/CalcObject.h"

namespace UI_OBJECTS {

class co_MouseLinerCoord : public CalcObject {
public:
    enum Prop : int { kPos, kXY, kLClickOffset, kRClickOffset };

    co_MouseLinerCoord();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace UI_OBJECTS
