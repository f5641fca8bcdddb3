#include "co_GaborElement.h"

#include <new>

namespace DSP_OBJECTS {

co_GaborElement::co_GaborElement()
{
    className = L"GABOR_ELEMENT";
    role = kObjectChild;
    category = kCategoryOther;
    AddProp(kInput, kPropFloat, kRoleInput, L"INPUT");
    AddProp(kEnvelope, kPropFloat, kRoleOutput, L"ENVELOPE");
}

CalcObject* co_GaborElement::CreateInstance() const
{
    return new (std::nothrow) co_GaborElement();
}

// The parent assigns this child's slots and collects its inputs inside its
// own passes, so the child has nothing to build or release.
int co_GaborElement::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_GaborElement::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_GaborElement::ReleaseDSP()
{
    return 0;
}

} // namespace DSP_OBJECTS
