#pragma once
// "SENSOR": the listening point of a particle world: its position inputs,
// the pickup law with its scales and optional response table, and the
// output TOTAL that carries the world's sound. The sensor has no step of
// its own; its world reads the sensor's values when it prepares.

#include "engine/core/CalcObject.h"

namespace MOTION_OBJECTS {

class co_Sensor : public CalcObject {
public:
    enum Prop : int {
        kPosX,
        kPosY,
        kTotal,
        kFunctionType,
        kScale,
        kScaleX,
        kScaleY,
        kTable,
        kSamplingRate,
    };

    co_Sensor();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace MOTION_OBJECTS
