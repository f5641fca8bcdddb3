#include "co_DelayTapCon.h"

#include <new>

namespace DSP_OBJECTS {

co_DelayTapCon::co_DelayTapCon()
{
    className = L"DELAY_TAP_C";
    role = kObjectChild;
    category = kCategoryOther;
    // The default lies below the minimum on purpose: an unset time reads the
    // longest delay the line holds.
    AddPropFloatDefault(kTime, kPropFloat, kRoleParameter4, L"TIME", Between(0.1f, 10000.0f), 0.0f);
    AddPropFloatDefault(kFeedBack, kPropFloat, kRoleParameter4, L"FEED_BACK",
                        Between(-99.9f, 99.9f), 0.0f);
    AddProp(kOutput, kPropFloat, kRoleOutput, L"OUTPUT");
}

CalcObject* co_DelayTapCon::CreateInstance() const
{
    return new (std::nothrow) co_DelayTapCon();
}

// The parent assigns this child's slots and collects its inputs inside its
// own passes, so the child has nothing to build or release.
int co_DelayTapCon::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_DelayTapCon::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_DelayTapCon::ReleaseDSP()
{
    return 0;
}

} // namespace DSP_OBJECTS
