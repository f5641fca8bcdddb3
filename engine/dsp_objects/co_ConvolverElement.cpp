#include "co_ConvolverElement.h"

#include <new>

namespace DSP_OBJECTS {

co_ConvolverElement::co_ConvolverElement()
{
    className = L"CONVOLVER_ELEMENT";
    role = kObjectChild;
    category = kCategoryOther;
    AddProp(kOutput, kPropFloat, kRoleOutput, L"OUTPUT");
    AddProp(kIr, kPropBulkFloat, kRoleParameter4, L"IR");
}

CalcObject* co_ConvolverElement::CreateInstance() const
{
    return new (std::nothrow) co_ConvolverElement();
}

// The parent assigns this child's slots and collects its inputs inside its
// own passes, so the child has nothing to build or release.
int co_ConvolverElement::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_ConvolverElement::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_ConvolverElement::ReleaseDSP()
{
    return 0;
}

} // namespace DSP_OBJECTS
