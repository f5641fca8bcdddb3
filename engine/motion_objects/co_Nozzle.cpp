#include "co_Nozzle.h"

#include "engine/core/EngineErrors.h"

#include <new>

namespace MOTION_OBJECTS {

co_Nozzle::co_Nozzle()
{
    className = L"NOZZLE";
    role = kObjectChild;
    category = kCategoryOther;
    AddProp(kPosX, kPropFloat, kRoleInput, L"POS_X");
    AddProp(kPosY, kPropFloat, kRoleInput, L"POS_Y");
    AddProp(kAngle, kPropFloat, kRoleInput, L"ANGLE");
    AddProp(kSpeed, kPropFloat, kRoleInput, L"SPEED");
    AddProp(kAmp, kPropFloat, kRoleInput, L"AMP");
}

int co_Nozzle::SetValueStr(int, const std::wstring&)
{
    return 0;
}

int co_Nozzle::SetValueInt(int, int)
{
    return 0;
}

int co_Nozzle::SetValueFloat(int, float)
{
    return 0;
}

// Every property passes either check, but the index is still tested: a
// patch is recorded under its property index, and one beyond the nozzle's
// properties would be filed under another object's key or read past the
// property list at preparation.
int co_Nozzle::CheckPatchSource(int prop)
{
    if (prop < 0 || prop >= GetPropCount())
        return SetErrorMessage(kErrBadIndex);
    return 0;
}

int co_Nozzle::CheckPatchDestination(int prop)
{
    if (prop < 0 || prop >= GetPropCount())
        return SetErrorMessage(kErrBadIndex);
    return 0;
}

CalcObject* co_Nozzle::CreateInstance() const
{
    return new (std::nothrow) co_Nozzle();
}

int co_Nozzle::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_Nozzle::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_Nozzle::ReleaseDSP()
{
    return 0;
}

} // namespace MOTION_OBJECTS
