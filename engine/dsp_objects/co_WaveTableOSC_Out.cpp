#include "co_WaveTableOSC_Out.h"

#include <new>

namespace DSP_OBJECTS {

co_WaveTableOSC_Out::co_WaveTableOSC_Out()
{
    className = L"WT_OSC_OUT";
    role = kObjectChild;
    category = kCategoryOther;
    AddProp(kPitch, kPropFloat, kRoleInput, L"PITCH");
    AddPropIntDefault(kType, kPropInt, kRoleParameter4, L"TYPE", Between(0, 1), 0);
    AddPropIntDefault(kTrigger, kPropInt, kRoleParameter4, L"TRIGGER", Between(0, 32), 0);
    AddProp(kOutput, kPropFloat, kRoleOutput, L"OUTPUT");
}

CalcObject* co_WaveTableOSC_Out::CreateInstance() const
{
    return new (std::nothrow) co_WaveTableOSC_Out();
}

// The parent assigns this child's slots and collects its inputs inside its
// own passes, so the child has nothing to build or release.
int co_WaveTableOSC_Out::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_WaveTableOSC_Out::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_WaveTableOSC_Out::ReleaseDSP()
{
    return 0;
}

} // namespace DSP_OBJECTS
