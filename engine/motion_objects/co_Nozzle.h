#pragma once
// "NOZZLE": the grain source of a high-density world, which emits one grain
// on every sample from the nozzle's five inputs. Values set on a nozzle are
// accepted and ignored; the world binds and reads the inputs itself.

#include "engine/core/CalcObject.h"

namespace MOTION_OBJECTS {

class co_Nozzle : public CalcObject {
public:
    enum Prop : int { kPosX, kPosY, kAngle, kSpeed, kAmp };

    co_Nozzle();

    int SetValueStr(int prop, const std::wstring& value) override;
    int SetValueInt(int prop, int value) override;
    int SetValueFloat(int prop, float value) override;
    int CheckPatchSource(int prop) override;
    int CheckPatchDestination(int prop) override;

    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
};

} // namespace MOTION_OBJECTS
