#include "co_IIRFilter.h"

#include <new>

namespace DSP_OBJECTS {

co_IIRFilter::co_IIRFilter()
{
    className = L"FILTER";
    role = kObjectStandAlone;
    category = kCategoryOther;
    AddProp(kPropFloat, kRoleInput, L"INPUT");
    AddProp(kPropFloat, kRoleInput, L"FREQ");
    AddProp(kPropFloat, kRoleInput, L"Q");
    AddPropIntDefault(kPropInt, kRoleParameter4, L"TYPE", Between(0, 2), 0);
    AddProp(kPropFloat, kRoleOutput, L"OUTPUT");
}

CalcObject* co_IIRFilter::CreateInstance() const
{
    return new (std::nothrow) co_IIRFilter();
}

int co_IIRFilter::AllocateOutputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_IIRFilter::BindInputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_IIRFilter::ReleaseDSP()
{
    return 0;
}

} // namespace DSP_OBJECTS
