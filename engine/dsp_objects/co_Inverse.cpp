#include "co_Inverse.h"

#include <new>

namespace DSP_OBJECTS {

co_Inverse::co_Inverse()
{
    className = L"INVERSE";
    role = kObjectStandAlone;
    category = kCategoryOther;
    AddProp(kPropFloat, kRoleInput, L"INPUT");
    AddProp(kPropFloat, kRoleOutput, L"OUTPUT");
    AddProp(kPropFloat, kRoleParameter4, L"MAX");
    AddProp(kPropFloat, kRoleParameter4, L"MIN");
}

CalcObject* co_Inverse::CreateInstance() const
{
    return new (std::nothrow) co_Inverse();
}

int co_Inverse::AllocateOutputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_Inverse::BindInputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_Inverse::ReleaseDSP()
{
    return 0;
}

} // namespace DSP_OBJECTS
