#include "co_AutoWaveReader.h"

#include <new>

namespace DSP_OBJECTS {

co_AutoWaveReader::co_AutoWaveReader()
{
    className = L"AUTO_WAVE_READER";
    role = kObjectChild;
    category = kCategoryOther;
    AddProp(kSpeed, kPropFloat, kRoleInput, L"SPEED");
    AddProp(kOutput, kPropFloat, kRoleOutput, L"OUTPUT");
    AddProp(kInitialPos, kPropFloat, kRoleParameter4, L"INITIAL_POS");
}

CalcObject* co_AutoWaveReader::CreateInstance() const
{
    return new (std::nothrow) co_AutoWaveReader();
}

// The parent assigns this child's slots and collects its inputs inside its
// own passes, so the child has nothing to build or release.
int co_AutoWaveReader::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_AutoWaveReader::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_AutoWaveReader::ReleaseDSP()
{
    return 0;
}

} // namespace DSP_OBJECTS
