#include "co_AM_Modulator.h"

#include <new>

namespace DSP_OBJECTS {

co_AM_Modulator::co_AM_Modulator()
{
    className = L"AM_MODULATOR";
    role = kObjectChild;
    category = kCategoryOther;
    AddProp(kInput, kPropFloat, kRoleInput, L"INPUT");
    AddPropIntDefault(kMode, kPropInt, kRoleParameter4, L"MODE", Between(0, 4), 0);
}

CalcObject* co_AM_Modulator::CreateInstance() const
{
    return new (std::nothrow) co_AM_Modulator();
}

// The parent assigns this child's slots and collects its inputs inside its
// own passes, so the child has nothing to build or release.
int co_AM_Modulator::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_AM_Modulator::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_AM_Modulator::ReleaseDSP()
{
    return 0;
}

} // namespace DSP_OBJECTS
