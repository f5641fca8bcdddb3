#include "co_Delay.h"

#include "co_DelayTap.h"
#include "co_DelayTapCon.h"
#include "engine/core/EngineErrors.h"

#include <new>

namespace DSP_OBJECTS {

co_Delay::co_Delay()
{
    className = L"DELAY_BODY";
    role = kObjectParent;
    category = kCategoryOther;
    AddProp(kPropFloat, kRoleInput, L"INPUT");
    AddProp(kPropFloat, kRoleOutput, L"THRU");
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"MAX_TIME", Between(0.1f, 10000.0f), 0.1f);
}

CalcObject* co_Delay::CreateInstance() const
{
    return new (std::nothrow) co_Delay();
}

int co_Delay::AllocateOutputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_Delay::BindInputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_Delay::ReleaseDSP()
{
    return 0;
}

int co_Delay::AppendChild(CalcObject* child)
{
    if (auto* p = dynamic_cast<co_DelayTap*>(child)) {
        taps.push_back(p);
        return 0;
    }
    if (auto* p = dynamic_cast<co_DelayTapCon*>(child)) {
        constTaps.push_back(p);
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

} // namespace DSP_OBJECTS
