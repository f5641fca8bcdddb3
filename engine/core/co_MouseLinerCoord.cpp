/*
 * Declares one position output with an axis choice and two button offsets, and passes the three
 * parameters to RegisterLinear when outputs are allocated.
 */
#include "co_MouseLinerCoord.h"

#include "MouseObjectBuild.h"

#include <new>

namespace UI_OBJECTS {

co_MouseLinerCoord::co_MouseLinerCoord()
{
    className = L"M_COORD_LINER";
    role = kObjectStandAlone;
    category = kCategoryMouse;
    AddProp(kPos, kPropFloat, kRoleOutput, L"POS");
    AddPropIntDefault(kXY, kPropInt, kRoleParameter4, L"XY", Between(0, 1), 0);
    // Both offsets are signed and default to 0, which leaves the coordinate unshifted whichever
    // button is down.
    AddPropFloatDefault(kLClickOffset, kPropFloat, kRoleParameter4, L"L_CLICK_OFFSET",
                        Between(-1.0f, 1.0f), 0.0f);
    AddPropFloatDefault(kRClickOffset, kPropFloat, kRoleParameter4, L"R_CLICK_OFFSET",
                        Between(-1.0f, 1.0f), 0.0f);
}

CalcObject* co_MouseLinerCoord::CreateInstance() const
{
    return new (std::nothrow) co_MouseLinerCoord();
}

int co_MouseLinerCoord::AllocateOutputs(DSPBuildContext& context)
{
    return AllocateMouseOutputs(*this, context, {kPos}, [this](MouseRegistration& m) {
        // The arguments are positional and the two offsets share a type, so swapping left and
        // right would still compile.
        return m.RegisterLinear(GetInt(kXY), GetFloat(kLClickOffset), GetFloat(kRClickOffset));
    });
}

int co_MouseLinerCoord::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_MouseLinerCoord::ReleaseDSP()
{
    return 0;
}

} // namespace UI_OBJECTS
