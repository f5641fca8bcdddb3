#include "co_RS_Exit.h"

#include <new>

namespace DSP_OBJECTS {

co_RS_Exit::co_RS_Exit()
{
    className = L"RS_EXIT";
    role = kObjectChild;
    category = kCategoryOther;
    AddProp(kReceive, kPropFloat, kRoleInput, L"RECEIVE");
    AddProp(kSend, kPropFloat, kRoleOutput, L"SEND");
}

CalcObject* co_RS_Exit::CreateInstance() const
{
    return new (std::nothrow) co_RS_Exit();
}

// The parent assigns this child's slots and collects its inputs inside its
// own passes, so the child has nothing to build or release.
int co_RS_Exit::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_RS_Exit::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_RS_Exit::ReleaseDSP()
{
    return 0;
}

} // namespace DSP_OBJECTS
