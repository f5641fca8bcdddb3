#include "co_Grain.h"

#include <new>

namespace MOTION_OBJECTS {

co_Grain::co_Grain()
{
    className = L"GRAIN";
    role = kObjectChild;
    category = kCategoryOther;
    AddProp(kPropFloat, kRolePresetOutput, L"POS_X");
    AddProp(kPropFloat, kRolePresetOutput, L"POS_Y");
    AddProp(kPropFloat, kRoleOutput, L"INV_SENSE");
    AddProp(kPropFloat, kRoleParameter, L"SPD_X");
    AddProp(kPropFloat, kRoleParameter, L"SPD_Y");
    // The bounds hold only for the value set; zones may take the live
    // amplitude beyond them.
    AddPropFloatDefault(kPropFloat, kRoleParameter, L"AMP", Between(-1.0f, 1.0f), 1.0f);
}

CalcObject* co_Grain::CreateInstance() const
{
    return new (std::nothrow) co_Grain();
}

int co_Grain::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_Grain::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_Grain::ReleaseDSP()
{
    return 0;
}

} // namespace MOTION_OBJECTS
