/*
 * Declares the shelf's two settings and nothing that runs: co_EvoWorld reads both while preparing
 * its own state, so the build passes here just report success.
 */
#include "co_BookShelf.h"

#include <new>

namespace MOTION_OBJECTS {

co_BookShelf::co_BookShelf()
{
    className = L"BOOKSHELF";
    role = kObjectChild;
    category = kCategoryOther;
    // Both settings have defaults, so a shelf left untouched holds 10 entries with a threshold of
    // -90.
    AddPropIntDefault(kSize, kPropInt, kRoleParameter4, L"SIZE", Between(10, 2000), 10);
    AddPropFloatDefault(kThreshold, kPropFloat, kRoleParameter4, L"THRESHOLD",
                        Between(-90.0f, 0.0f), -90.0f);
}

CalcObject* co_BookShelf::CreateInstance() const
{
    return new (std::nothrow) co_BookShelf();
}

int co_BookShelf::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_BookShelf::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_BookShelf::ReleaseDSP()
{
    return 0;
}

} // namespace MOTION_OBJECTS
