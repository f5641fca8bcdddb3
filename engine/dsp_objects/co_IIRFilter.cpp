/*
 * Prepares a recursive filter with cleared history and picks its routine by TYPE. AllocateOutputs
 * must succeed before BindInputs links the three inputs, and ReleaseDSP drops the body with all
 * its state.
 */
#include "co_IIRFilter.h"

#include "IIRFilter.h"
#include "engine/core/DSPBuildContext.h"
#include "engine/core/DSPOpcode.h"
#include "engine/core/EngineErrors.h"
#include "engine/core/ProcessingBody.h"

#include <new>

namespace DSP_OBJECTS {

co_IIRFilter::co_IIRFilter()
{
    className = L"FILTER";
    role = kObjectStandAlone;
    category = kCategoryOther;
    AddProp(kInput, kPropFloat, kRoleInput, L"INPUT");
    AddProp(kFreq, kPropFloat, kRoleInput, L"FREQ");
    AddProp(kQ, kPropFloat, kRoleInput, L"Q");
    AddPropIntDefault(kType, kPropInt, kRoleParameter4, L"TYPE", Between(0, 2), 0);
    AddProp(kOutput, kPropFloat, kRoleOutput, L"OUTPUT");
}

co_IIRFilter::~co_IIRFilter() = default;

CalcObject* co_IIRFilter::CreateInstance() const
{
    return new (std::nothrow) co_IIRFilter();
}

int co_IIRFilter::AllocateOutputs(DSPBuildContext& context)
{
    constexpr double kPi = 3.14159265358979;
    // Indexed by TYPE, so the order is fixed: 0 low-pass, 1 high-pass, 2 band-pass. The property's
    // range of 0 to 2 keeps the index inside the table.
    constexpr int kOpcodes[] = {kOpFilterLowPass, kOpFilterHighPass, kOpFilterBandPass};
    if (!AreValuesReady())
        return SetErrorMessage(kErrValueNotSet);
    if (MakeBody(body) != 0)
        return -1;
    body->y1 = body->y2 = body->x1 = body->x2 = 0.0f;
    // Turns Hz into radians per sample: at a rate of 48000, 1000 Hz times this factor is about
    // 0.131.
    body->angularFactor = static_cast<float>(2.0 * kPi / static_cast<float>(context.samplingRate));
    // These three start as a matching set, since an angle of 0 has sine 0 and cosine 1; changing
    // one alone would make them disagree.
    body->lastAngle = 0.0f;
    body->lastSine = 0.0f;
    body->lastCosine = 1.0f;
    const int slot = SetSlot(kOutput, context.TakeSlot());
    return AddStep(context, kOpcodes[GetInt(kType)], body.get(), slot);
}

int co_IIRFilter::BindInputs(DSPBuildContext& context)
{
    // Ports in the order the IIRFilter bodies reads them.
    if (CollectConnections(context, kInput) < 0 || CollectConnections(context, kFreq) < 0
        || CollectConnections(context, kQ) < 0)
        return -1;
    return LinkStepInputs(context);
}

int co_IIRFilter::ReleaseDSP()
{
    body.reset();
    return 0;
}

} // namespace DSP_OBJECTS
