#include "co_WaveReader.h"

#include <new>

namespace DSP_OBJECTS {

co_WaveReader::co_WaveReader()
{
    className = L"WAVE_READER";
    role = kObjectChild;
    category = kCategoryOther;
    AddProp(kPosition, kPropFloat, kRoleInput, L"POSITION");
    AddProp(kOutput, kPropFloat, kRoleOutput, L"OUTPUT");
}

CalcObject* co_WaveReader::CreateInstance() const
{
    return new (std::nothrow) co_WaveReader();
}

// The parent assigns this child's slots and collects its inputs inside its
// own passes, so the child has nothing to build or release.
int co_WaveReader::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_WaveReader::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_WaveReader::ReleaseDSP()
{
    return 0;
}

} // namespace DSP_OBJECTS
