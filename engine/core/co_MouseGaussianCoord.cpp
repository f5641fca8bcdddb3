/*
 * Declares one output plus the centre and V of a bump over the pointer position, and passes those
 * three to RegisterGaussian when outputs are allocated.
 */
#include "co_MouseGaussianCoord.h"

#include "MouseObjectBuild.h"

#include <new>

namespace UI_OBJECTS {

co_MouseGaussianCoord::co_MouseGaussianCoord()
{
    className = L"M_COORD_GAUSS";
    role = kObjectStandAlone;
    category = kCategoryMouse;
    AddProp(kOutput, kPropFloat, kRoleOutput, L"OUTPUT");
    AddPropFloatDefault(kCenterX, kPropFloat, kRoleParameter4, L"CENTER_X", Between(0.0f, 1.0f),
                        0.0f);
    AddPropFloatDefault(kCenterY, kPropFloat, kRoleParameter4, L"CENTER_Y", Between(0.0f, 1.0f),
                        0.0f);
    AddPropFloatDefault(kV, kPropFloat, kRoleParameter4, L"V", Between(0.0f, 10.0f), 1.0f);
}

CalcObject* co_MouseGaussianCoord::CreateInstance() const
{
    // Gives null rather than throwing when the allocation fails, so the caller has to test the
    // result.
    return new (std::nothrow) co_MouseGaussianCoord();
}

int co_MouseGaussianCoord::AllocateOutputs(DSPBuildContext& context)
{
    // The lambda reads the properties when it is called, so it registers the values held then.
    return AllocateMouseOutputs(*this, context, {kOutput}, [this](MouseRegistration& m) {
        return m.RegisterGaussian(GetFloat(kCenterX), GetFloat(kCenterY), GetFloat(kV));
    });
}

int co_MouseGaussianCoord::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_MouseGaussianCoord::ReleaseDSP()
{
    return 0;
}

} // namespace UI_OBJECTS
