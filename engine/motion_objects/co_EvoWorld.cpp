#include "co_EvoWorld.h"

#include "co_BookShelf.h"
#include "co_EvoGrain.h"
#include "co_FreqBand.h"
#include "engine/core/EngineErrors.h"

#include <new>

namespace MOTION_OBJECTS {

namespace {

constexpr FloatRange kGeneBounds = Between(-1e9f, 1e9f);
constexpr IntRange kGeneLevels = Between(0, 100000);
constexpr FloatRange kGeneSmoothing = Between(0.0f, 100.0f);

} // namespace

co_EvoWorld::co_EvoWorld()
{
    className = L"EVO_WORLD";
    role = kObjectParent;
    category = kCategoryOther;
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"INTERVAL", Between(10.0f, 500.0f), 10.0f);
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"INITIAL_TIME", Between(0.0f, 500.0f), 0.0f);
    AddProp(kPropFloat, kRoleInput, L"RELEASE");
    AddProp(kPropFloat, kRoleInput, L"SENSITIVITY");
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"MAX_GAIN", Between(0.0f, 30.0f), 0.0f);
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"PREMIUM", Between(0.0f, 100.0f), 1.0f);
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"PREMIUM_DECAY", Between(0.0f, 2000.0f),
                        10.0f);
    AddProp(kPropFloat, kRoleInput, L"SOURCE");
    AddProp(kPropFloat, kRoleOutput, L"OUT");
    AddProp(kPropFloat, kRoleOutput, L"DELAY_SRC_OUT");

    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"X_SMOOTH", kGeneSmoothing, 0.0f);
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"X_MIN", kGeneBounds, 0.0f);
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"X_MAX", kGeneBounds, 0.0f);
    AddPropIntDefault(kPropInt, kRoleParameter4, L"X_RESO", kGeneLevels, 1);

    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"Y_SMOOTH", kGeneSmoothing, 0.0f);
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"Y_MIN", kGeneBounds, 0.0f);
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"Y_MAX", kGeneBounds, 0.0f);
    AddPropIntDefault(kPropInt, kRoleParameter4, L"Y_RESO", kGeneLevels, 1);

    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"SPD_X_SMOOTH", kGeneSmoothing, 0.0f);
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"SPD_X_MIN", kGeneBounds, 0.0f);
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"SPD_X_MAX", kGeneBounds, 0.0f);
    AddPropIntDefault(kPropInt, kRoleParameter4, L"SPD_X_RESO", kGeneLevels, 1);

    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"SPD_Y_SMOOTH", kGeneSmoothing, 0.0f);
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"SPD_Y_MIN", kGeneBounds, 0.0f);
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"SPD_Y_MAX", kGeneBounds, 0.0f);
    AddPropIntDefault(kPropInt, kRoleParameter4, L"SPD_Y_RESO", kGeneLevels, 1);

    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"AMP_SMOOTH", kGeneSmoothing, 0.0f);
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"AMP_MIN", kGeneBounds, 0.0f);
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"AMP_MAX", kGeneBounds, 0.0f);
    AddPropIntDefault(kPropInt, kRoleParameter4, L"AMP_RESO", kGeneLevels, 1);
}

CalcObject* co_EvoWorld::CreateInstance() const
{
    return new (std::nothrow) co_EvoWorld();
}

int co_EvoWorld::AppendChild(CalcObject* child)
{
    if (auto* grain = dynamic_cast<co_EvoGrain*>(child)) {
        grains.push_back(grain);
        return 0;
    }
    if (auto* band = dynamic_cast<co_FreqBand*>(child)) {
        bands.push_back(band);
        return 0;
    }
    if (auto* shelf = dynamic_cast<co_BookShelf*>(child)) {
        bookShelf = shelf;
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

int co_EvoWorld::AllocateOutputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_EvoWorld::BindInputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_EvoWorld::ReleaseDSP()
{
    return 0;
}

} // namespace MOTION_OBJECTS
