#include "co_CompressorElement.h"

#include <new>

namespace DSP_OBJECTS {

co_CompressorElement::co_CompressorElement()
{
    className = L"COMP_ELEMENT";
    role = kObjectChild;
    category = kCategoryOther;
    AddProp(kInput, kPropFloat, kRoleInput, L"INPUT");
    AddProp(kOutput, kPropFloat, kRoleOutput, L"OUTPUT");
    AddProp(kGain, kPropFloat, kRoleOutput, L"GAIN");
}

CalcObject* co_CompressorElement::CreateInstance() const
{
    return new (std::nothrow) co_CompressorElement();
}

// The parent assigns this child's slots and collects its inputs inside its
// own passes, so the child has nothing to build or release.
int co_CompressorElement::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_CompressorElement::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_CompressorElement::ReleaseDSP()
{
    return 0;
}

} // namespace DSP_OBJECTS
