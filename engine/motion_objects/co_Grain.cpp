#include "co_Grain.h"

#include <new>

namespace MOTION_OBJECTS {

co_Grain::co_Grain()
{
    className = L"GRAIN";
    role = kObjectChild;
    category = kCategoryOther;
    AddProp(kPosX, kPropFloat, kRolePresetOutput, L"POS_X");
    AddProp(kPosY, kPropFloat, kRolePresetOutput, L"POS_Y");
    AddProp(kInvSense, kPropFloat, kRoleOutput, L"INV_SENSE");
    AddProp(kSpdX, kPropFloat, kRoleParameter, L"SPD_X");
    AddProp(kSpdY, kPropFloat, kRoleParameter, L"SPD_Y");
    // The bounds hold only for the value set; zones may take the live
    // amplitude beyond them.
    AddPropFloatDefault(kAmp, kPropFloat, kRoleParameter, L"AMP", Between(-1.0f, 1.0f), 1.0f);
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
