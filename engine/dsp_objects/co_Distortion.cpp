#include "co_Distortion.h"

#include <new>

namespace DSP_OBJECTS {

co_Distortion::co_Distortion()
{
    className = L"DISTORTION";
    role = kObjectStandAlone;
    category = kCategoryOther;
    AddProp(kPropFloat, kRoleInput, L"INPUT");
    AddProp(kPropFloat, kRoleInput, L"GAIN");
    AddProp(kPropFloat, kRoleOutput, L"OUTPUT");
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"PUSH_BACK", Between(0.0f, 100.0f), 0.0f);
}

CalcObject* co_Distortion::CreateInstance() const
{
    return new (std::nothrow) co_Distortion();
}

int co_Distortion::AllocateOutputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_Distortion::BindInputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_Distortion::ReleaseDSP()
{
    return 0;
}

} // namespace DSP_OBJECTS
