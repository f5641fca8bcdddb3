#include "co_SwitchElement.h"

#include <new>

namespace DSP_OBJECTS {

co_SwitchElement::co_SwitchElement()
{
    className = L"SWITCH_ELEMENT";
    role = kObjectChild;
    category = kCategoryOther;
    AddProp(kInputA, kPropFloat, kRoleInput, L"INPUT_A");
    AddProp(kInputB, kPropFloat, kRoleInput, L"INPUT_B");
    AddProp(kInputC, kPropFloat, kRoleInput, L"INPUT_C");
    AddProp(kInputD, kPropFloat, kRoleInput, L"INPUT_D");
    AddProp(kOutput, kPropFloat, kRoleOutput, L"OUTPUT");
}

CalcObject* co_SwitchElement::CreateInstance() const
{
    return new (std::nothrow) co_SwitchElement();
}

// The parent assigns this child's slots and collects its inputs inside its
// own passes, so the child has nothing to build or release.
int co_SwitchElement::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_SwitchElement::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_SwitchElement::ReleaseDSP()
{
    return 0;
}

} // namespace DSP_OBJECTS
