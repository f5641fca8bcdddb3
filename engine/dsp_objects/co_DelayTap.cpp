#include "co_DelayTap.h"

#include <new>

namespace DSP_OBJECTS {

co_DelayTap::co_DelayTap()
{
    className = L"DELAY_TAP";
    role = kObjectChild;
    category = kCategoryOther;
    AddProp(kTime, kPropFloat, kRoleInput, L"TIME");
    AddProp(kFeedBack, kPropFloat, kRoleInput, L"FEED_BACK");
    AddProp(kOutput, kPropFloat, kRoleOutput, L"OUTPUT");
    AddPropIntDefault(kAccuracy, kPropInt, kRoleParameter4, L"ACCURACY", Between(0, 1), 0);
}

CalcObject* co_DelayTap::CreateInstance() const
{
    return new (std::nothrow) co_DelayTap();
}

// The parent assigns this child's slots and collects its inputs inside its
// own passes, so the child has nothing to build or release.
int co_DelayTap::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_DelayTap::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_DelayTap::ReleaseDSP()
{
    return 0;
}

} // namespace DSP_OBJECTS
