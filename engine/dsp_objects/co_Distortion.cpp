/*
 * Prepares a distortion step with two signal inputs and one output. AllocateOutputs creates the
 * body, stores the fixed push-back factor in it and registers the step; BindInputs then attaches
 * the inputs. The body belongs to this object and has to outlive the step's use of it.
 */
#include "co_Distortion.h"

#include "BindTwoInputs.h"
#include "Distortion.h"
#include "engine/core/DSPBuildContext.h"
#include "engine/core/DSPOpcode.h"
#include "engine/core/EngineErrors.h"
#include "engine/core/ProcessingBody.h"

#include <new>

namespace DSP_OBJECTS {

co_Distortion::co_Distortion()
{
    className = L"DISTORTION";
    role = kObjectStandAlone;
    category = kCategoryOther;
    AddProp(kInput, kPropFloat, kRoleInput, L"INPUT");
    AddProp(kGain, kPropFloat, kRoleInput, L"GAIN");
    AddProp(kOutput, kPropFloat, kRoleOutput, L"OUTPUT");
    AddPropFloatDefault(kPushBack, kPropFloat, kRoleParameter4, L"PUSH_BACK", Between(0.0f, 100.0f),
                        0.0f);
}

co_Distortion::~co_Distortion() = default;

CalcObject* co_Distortion::CreateInstance() const
{
    return new (std::nothrow) co_Distortion();
}

int co_Distortion::AllocateOutputs(DSPBuildContext& context)
{
    if (!AreValuesReady())
        return SetErrorMessage(kErrValueNotSet);
    if (MakeBody(body) != 0)
        return -1;
    // Percent to factor: 25 becomes 0.25. It is read once here, so a later change of PUSH_BACK
    // reaches the body only through another preparation.
    body->pushBack = static_cast<float>(static_cast<double>(GetFloat(kPushBack)) * 0.01);
    const int slot = SetSlot(kOutput, context.TakeSlot());
    return AddStep(context, kOpDistortion, body.get(), slot);
}

int co_Distortion::BindInputs(DSPBuildContext& context)
{
    // Ports in the order Distortion::Process reads them.
    return BindTwoInputs(*this, context);
}

int co_Distortion::ReleaseDSP()
{
    body.reset();
    return 0;
}

} // namespace DSP_OBJECTS
