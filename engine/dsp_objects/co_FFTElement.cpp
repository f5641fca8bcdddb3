#include "co_FFTElement.h"

#include <new>

namespace DSP_OBJECTS {

co_FFTElement::co_FFTElement()
{
    className = L"FFT_ELEMENT";
    role = kObjectChild;
    category = kCategoryOther;
    AddProp(kOutput, kPropFloat, kRoleOutput, L"OUTPUT");
    AddProp(kFreq, kPropBulkFloat, kRoleParameter4, L"FREQ");
    AddProp(kGain, kPropBulkFloat, kRoleParameter4, L"GAIN");
}

CalcObject* co_FFTElement::CreateInstance() const
{
    return new (std::nothrow) co_FFTElement();
}

// The parent assigns this child's slots and collects its inputs inside its
// own passes, so the child has nothing to build or release.
int co_FFTElement::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_FFTElement::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_FFTElement::ReleaseDSP()
{
    return 0;
}

} // namespace DSP_OBJECTS
