/*
 * Declares a mouse-button object's two outputs and two trigger parameters, and hands the trigger
 * numbers to the mouse registration when outputs are allocated.
 */
#include "co_MouseClick.h"

#include "MouseObjectBuild.h"

#include <new>

namespace UI_OBJECTS {

co_MouseClick::co_MouseClick()
{
    className = L"M_CLICK";
    role = kObjectStandAlone;
    category = kCategoryMouse;
    AddPropIntDefault(kLTrigger, kPropInt, kRoleParameter4, L"L_TRIGGER", Between(0, 32), 0);
    AddPropIntDefault(kRTrigger, kPropInt, kRoleParameter4, L"R_TRIGGER", Between(0, 32), 0);
    AddProp(kLClick, kPropFloat, kRoleOutput, L"L_CLICK");
    AddProp(kRClick, kPropFloat, kRoleOutput, L"R_CLICK");
}

CalcObject* co_MouseClick::CreateInstance() const
{
    return new (std::nothrow) co_MouseClick();
}

int co_MouseClick::AllocateOutputs(DSPBuildContext& context)
{
    // Outputs and trigger arguments both go left button first; the two orders have to stay
    // matched.
    return AllocateMouseOutputs(*this, context, {kLClick, kRClick}, [this](MouseRegistration& m) {
        return m.RegisterClick(GetInt(kLTrigger), GetInt(kRTrigger));
    });
}

int co_MouseClick::BindInputs(DSPBuildContext&)
{
    // The constructor declares only outputs and parameters, so there is no port to link.
    return 0;
}

int co_MouseClick::ReleaseDSP()
{
    return 0;
}

} // namespace UI_OBJECTS
