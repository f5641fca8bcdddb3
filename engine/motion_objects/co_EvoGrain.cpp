/*
 * Declares the ports of one individual; co_EvoWorld assigns the output slots and collects the
 * FEEDBACK connections, which is why the build passes here do nothing.
 */
#include "co_EvoGrain.h"

#include <new>

namespace MOTION_OBJECTS {

co_EvoGrain::co_EvoGrain()
{
    className = L"EVO_GRAIN";
    role = kObjectChild;
    category = kCategoryOther;
    // The world gives each output its own block of slots across all individuals.
    AddProp(kPosX, kPropFloat, kRoleOutput, L"POS_X");
    AddProp(kPosY, kPropFloat, kRoleOutput, L"POS_Y");
    AddProp(kAmp, kPropFloat, kRoleOutput, L"AMP");
    AddProp(kFeedback, kPropFloat, kRoleInput, L"FEEDBACK");
    AddProp(kEval, kPropFloat, kRoleOutput, L"EVAL");
}

CalcObject* co_EvoGrain::CreateInstance() const
{
    return new (std::nothrow) co_EvoGrain();
}

int co_EvoGrain::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_EvoGrain::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_EvoGrain::ReleaseDSP()
{
    return 0;
}

} // namespace MOTION_OBJECTS
