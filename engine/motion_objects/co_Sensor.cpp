#include "co_Sensor.h"

#include <new>

namespace MOTION_OBJECTS {

co_Sensor::co_Sensor()
{
    className = L"SENSOR";
    role = kObjectChild;
    category = kCategoryOther;
    AddProp(kPosX, kPropFloat, kRoleInput, L"POS_X");
    AddProp(kPosY, kPropFloat, kRoleInput, L"POS_Y");
    AddProp(kTotal, kPropFloat, kRoleOutput, L"TOTAL");
    AddPropIntRange(kFunctionType, kPropInt, kRoleParameter4, L"FUNCTION_TYPE", Between(1, 7));
    AddPropFloatDefault(kScale, kPropFloat, kRoleParameter4, L"SCALE", AtLeast(0.01f), 1.0f);
    AddPropFloatDefault(kScaleX, kPropFloat, kRoleParameter4, L"SCALE_X", AtLeast(0.01f), 1.0f);
    AddPropFloatDefault(kScaleY, kPropFloat, kRoleParameter4, L"SCALE_Y", AtLeast(0.01f), 1.0f);
    // TABLE is needed only by the table laws and SAMPLING_RATE falls back
    // to the engine's rate, so neither has a default, and the world's
    // sensor set-up tests what it needs instead of the readiness of all.
    AddProp(kTable, kPropBulkFloat, kRoleParameter4, L"TABLE");
    AddPropIntRange(kSamplingRate, kPropInt, kRoleParameter4, L"SAMPLING_RATE", AtLeast(1));
}

CalcObject* co_Sensor::CreateInstance() const
{
    return new (std::nothrow) co_Sensor();
}

int co_Sensor::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_Sensor::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_Sensor::ReleaseDSP()
{
    return 0;
}

} // namespace MOTION_OBJECTS
