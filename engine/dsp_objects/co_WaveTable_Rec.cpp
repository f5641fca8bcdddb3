#include "co_WaveTable_Rec.h"

#include <new>

namespace DSP_OBJECTS {

co_WaveTable_Rec::co_WaveTable_Rec()
{
    className = L"WAVETABLE_REC";
    role = kObjectParent;
    category = kCategoryOther;
    AddProp(kPropFloat, kRoleInput, L"INPUT");
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"BUF_SIZE", AtLeast(1.0f), 10.0f);
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"MASK_TIME", Between(0.0f, 40.0f), 1.0f);
    AddPropIntDefault(kPropInt, kRoleParameter4, L"ACCURACY", Between(0, 1), 0);
}

CalcObject* co_WaveTable_Rec::CreateInstance() const
{
    return new (std::nothrow) co_WaveTable_Rec();
}

// The ring is filled while the network runs: nothing to check beforehand.
int co_WaveTable_Rec::CheckSource(DSPBuildContext&)
{
    return 0;
}

int co_WaveTable_Rec::BuildTable(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_WaveTable_Rec::BindSource(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

} // namespace DSP_OBJECTS
