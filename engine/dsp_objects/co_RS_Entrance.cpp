#include "co_RS_Entrance.h"

#include <new>

namespace DSP_OBJECTS {

co_RS_Entrance::co_RS_Entrance()
{
    className = L"RS_ENTRANCE";
    role = kObjectChild;
    category = kCategoryOther;
    AddProp(kReceive, kPropFloat, kRoleInput, L"RECEIVE");
    AddProp(kSend, kPropFloat, kRoleOutput, L"SEND");
}

CalcObject* co_RS_Entrance::CreateInstance() const
{
    return new (std::nothrow) co_RS_Entrance();
}

// The parent assigns this child's slots and collects its inputs inside its
// own passes, so the child has nothing to build or release.
int co_RS_Entrance::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_RS_Entrance::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_RS_Entrance::ReleaseDSP()
{
    return 0;
}

} // namespace DSP_OBJECTS
