/*
 * Declares one position output with an axis choice, a ratio range and two button ratios, and
 * passes the five parameters to RegisterLog when outputs are allocated.
 */
#include "co_MouseLogCoord.h"

#include "MouseObjectBuild.h"

#include <new>

namespace UI_OBJECTS {

co_MouseLogCoord::co_MouseLogCoord()
{
    className = L"M_COORD_LOG";
    role = kObjectStandAlone;
    category = kCategoryMouse;
    AddProp(kPos, kPropFloat, kRoleOutput, L"POS");
    AddPropIntDefault(kXY, kPropInt, kRoleParameter4, L"XY", Between(0, 1), 0);
    // Both ends of the curve are declared from 1 upwards, so a value within the range has a finite
    // logarithm and can be divided by; the button ratios below may be zero or negative.
    AddPropFloatDefault(kRatioMin, kPropFloat, kRoleParameter4, L"RATIO_MIN",
                        Between(1.0f, 10000.0f), 1.0f);
    AddPropFloatDefault(kRatioMax, kPropFloat, kRoleParameter4, L"RATIO_MAX",
                        Between(1.0f, 10000.0f), 10.0f);
    AddPropFloatDefault(kLClickRatio, kPropFloat, kRoleParameter4, L"L_CLICK_RATIO",
                        Between(-10.0f, 10.0f), 1.0f);
    AddPropFloatDefault(kRClickRatio, kPropFloat, kRoleParameter4, L"R_CLICK_RATIO",
                        Between(-10.0f, 10.0f), 1.0f);
}

CalcObject* co_MouseLogCoord::CreateInstance() const
{
    return new (std::nothrow) co_MouseLogCoord();
}

int co_MouseLogCoord::AllocateOutputs(DSPBuildContext& context)
{
    return AllocateMouseOutputs(*this, context, {kPos}, [this](MouseRegistration& m) {
        // Four floats in a row: the order is minimum, maximum, left, right, and the compiler
        // cannot catch a swap.
        return m.RegisterLog(GetInt(kXY), GetFloat(kRatioMin), GetFloat(kRatioMax),
                             GetFloat(kLClickRatio), GetFloat(kRClickRatio));
    });
}

int co_MouseLogCoord::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_MouseLogCoord::ReleaseDSP()
{
    return 0;
}

} // namespace UI_OBJECTS
