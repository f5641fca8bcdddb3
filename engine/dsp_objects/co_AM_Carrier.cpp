#include "co_AM_Carrier.h"

#include <new>

namespace DSP_OBJECTS {

co_AM_Carrier::co_AM_Carrier()
{
    className = L"AM_CARRIER";
    role = kObjectChild;
    category = kCategoryOther;
    AddProp(kInput, kPropFloat, kRoleInput, L"INPUT");
    AddProp(kOutput, kPropFloat, kRoleOutput, L"OUTPUT");
}

CalcObject* co_AM_Carrier::CreateInstance() const
{
    return new (std::nothrow) co_AM_Carrier();
}

// The parent assigns this child's slots and collects its inputs inside its
// own passes, so the child has nothing to build or release.
int co_AM_Carrier::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_AM_Carrier::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_AM_Carrier::ReleaseDSP()
{
    return 0;
}

} // namespace DSP_OBJECTS
