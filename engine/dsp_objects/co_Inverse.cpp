/*
 * Sets up a one-input, one-output step whose limits are fixed at build time. AllocateOutputs
 * copies MAX and MIN into a new body and adds the step, then BindInputs connects the input to it.
 */
#include "co_Inverse.h"

#include "Inverse.h"
#include "engine/core/DSPBuildContext.h"
#include "engine/core/DSPOpcode.h"
#include "engine/core/EngineErrors.h"
#include "engine/core/ProcessingBody.h"

#include <new>

namespace DSP_OBJECTS {

co_Inverse::co_Inverse()
{
    className = L"INVERSE";
    role = kObjectStandAlone;
    category = kCategoryOther;
    AddProp(kInput, kPropFloat, kRoleInput, L"INPUT");
    AddProp(kOutput, kPropFloat, kRoleOutput, L"OUTPUT");
    AddProp(kMax, kPropFloat, kRoleParameter4, L"MAX");
    AddProp(kMin, kPropFloat, kRoleParameter4, L"MIN");
}

co_Inverse::~co_Inverse() = default;

CalcObject* co_Inverse::CreateInstance() const
{
    return new (std::nothrow) co_Inverse();
}

int co_Inverse::AllocateOutputs(DSPBuildContext& context)
{
    // MAX and MIN are declared without defaults, so the build stops here until values have been
    // given.
    if (!AreValuesReady())
        return SetErrorMessage(kErrValueNotSet);
    if (MakeBody(body) != 0)
        return -1;
    // The limits are written to the body only here in this class, so a later change of either
    // property needs another build to take effect.
    body->max = GetFloat(kMax);
    body->min = GetFloat(kMin);
    const int slot = SetSlot(kOutput, context.TakeSlot());
    return AddStep(context, kOpInverse, body.get(), slot);
}

int co_Inverse::BindInputs(DSPBuildContext& context)
{
    // Ports in the order Inverse::DoDSP reads them.
    if (CollectConnections(context, kInput) < 0)
        return -1;
    return LinkStepInputs(context);
}

int co_Inverse::ReleaseDSP()
{
    body.reset();
    return 0;
}

} // namespace DSP_OBJECTS
