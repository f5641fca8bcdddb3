#include "co_Switch.h"

#include "co_SwitchElement.h"
#include "engine/core/EngineErrors.h"

#include <new>

namespace DSP_OBJECTS {

co_Switch::co_Switch()
{
    className = L"SWITCH";
    role = kObjectParent;
    category = kCategoryOther;
    AddProp(kPropFloat, kRoleInput, L"DECAY_TIME");
    // Clients look the triggers up by these names, misspelling included.
    AddPropIntDefault(kPropInt, kRoleParameter4, L"TIRGGER_A", Between(0, 32), 0);
    AddPropIntDefault(kPropInt, kRoleParameter4, L"TIRGGER_B", Between(0, 32), 0);
    AddPropIntDefault(kPropInt, kRoleParameter4, L"TIRGGER_C", Between(0, 32), 0);
    AddPropIntDefault(kPropInt, kRoleParameter4, L"TIRGGER_D", Between(0, 32), 0);
}

CalcObject* co_Switch::CreateInstance() const
{
    return new (std::nothrow) co_Switch();
}

int co_Switch::AllocateOutputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_Switch::BindInputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_Switch::ReleaseDSP()
{
    return 0;
}

int co_Switch::AppendChild(CalcObject* child)
{
    if (auto* p = dynamic_cast<co_SwitchElement*>(child)) {
        elements.push_back(p);
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

} // namespace DSP_OBJECTS
