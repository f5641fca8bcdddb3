#include "co_Resampler.h"

#include "Resampler.h"
#include "co_AudioReceive.h"
#include "co_AudioSend.h"
#include "co_RS_Entrance.h"
#include "co_RS_Exit.h"
#include "engine/core/DSPBuildContext.h"
#include "engine/core/DSPOpcode.h"
#include "engine/core/EngineErrors.h"
#include "engine/core/ProcessingBody.h"

#include <new>

namespace DSP_OBJECTS {

co_Resampler::co_Resampler()
{
    className = L"RESAMPLER";
    role = kObjectParent;
    category = kCategoryOther;
    AddProp(kSamplingRate, kPropFloat, kRoleInput, L"SAMPLING_RATE");
    AddPropFloatDefault(kMinRate, kPropFloat, kRoleParameter4, L"MIN_RATE",
                        Between(1000.0f, 1000000.0f), 1000.0f);
    AddPropFloatDefault(kMaxRate, kPropFloat, kRoleParameter4, L"MAX_RATE",
                        Between(1000.0f, 1000000.0f), 1000000.0f);
    AddPropFloatDefault(kLatency, kPropFloat, kRoleParameter4, L"LATENCY", Between(0.0f, 10.0f),
                        0.5f);
    AddProp(kAlias, kPropFloat, kRoleInput, L"ALIAS");
    AddProp(kLatencyOut, kPropFloat, kRoleOutput, L"LATENCY_OUT");
}

CalcObject* co_Resampler::CreateInstance() const
{
    return new (std::nothrow) co_Resampler();
}

co_Resampler::~co_Resampler() = default;

int co_Resampler::AllocateOutputs(DSPBuildContext& context)
{
    if (exits.empty() || (entrances.empty() && innerObjects.empty()))
        return SetErrorMessage(kErrNoChildren);

    {
        // Every step added while the level lives belongs to the inner
        // program: entrances first, then the inner objects, then the exits.
        const DSPBuildContext::InnerLevel innerLevel(context);
        firstInnerStep = context.steps.size();
        for (co_RS_Entrance* entrance : entrances) {
            const int slot = entrance->SetSlot(co_RS_Entrance::kSend, context.TakeSlot());
            if (entrance->AddStep(context, kOpAudioReceive, nullptr, slot) < 0)
                return -1;
        }
        if (const int result = context.RunPass(innerObjects, &CalcObject::AllocateOutputs);
            result != 0)
            return result;
        for (co_RS_Exit* exit : exits)
            if (exit->AddStep(context, kOpAudioSend, nullptr, -1) < 0)
                return -1;
    }

    // The body writes the exits' outputs as one consecutive, aligned run.
    context.AlignSlots();
    for (co_RS_Exit* exit : exits)
        exit->SetSlot(co_RS_Exit::kSend, context.TakeSlot());
    const int latencySlot = SetSlot(kLatencyOut, context.TakeSlot());
    if (MakeBody(body) != 0)
        return -1;
    return AddStep(context, kOpResampler, body.get(), latencySlot);
}

int co_Resampler::BindInputs(DSPBuildContext& context)
{
    // Ports in the order Resampler::DoDSP reads them: rate, alias, then one
    // value per entrance.
    if (CollectConnections(context, kSamplingRate) < 0 || CollectConnections(context, kAlias) < 0)
        return -1;
    for (co_RS_Entrance* entrance : entrances)
        if (CollectChildConnections(context, entrance, co_RS_Entrance::kReceive) < 0)
            return -1;
    for (co_RS_Exit* exit : exits) {
        SetErrorContext(exit->GetClassName());
        if (exit->CollectConnections(context, co_RS_Exit::kReceive) < 0)
            return -1;
        exit->LinkStepInputs(context);
    }
    SetErrorContext(className);
    LinkStepInputs(context);
    return context.RunPass(innerObjects, &CalcObject::BindInputs);
}

int co_Resampler::ResolveLinks(DSPBuildContext& context)
{
    if (const int result = context.RunPass(innerObjects, &CalcObject::ResolveLinks); result != 0)
        return result;
    body->innerProgram = context.steps[firstInnerStep].compiled;
    body->exitOutputs = context.Cell(exits.front()->GetSlot(co_RS_Exit::kSend));
    return body->Init(static_cast<float>(context.samplingRate), GetFloat(kMinRate),
                      GetFloat(kMaxRate), GetFloat(kLatency), context.engine->sinc,
                      static_cast<int>(entrances.size()), static_cast<int>(exits.size()));
}

int co_Resampler::ReleaseDSP()
{
    body.reset();
    return 0;
}

int co_Resampler::AppendChild(CalcObject* child)
{
    if (auto* entrance = dynamic_cast<co_RS_Entrance*>(child)) {
        entrances.push_back(entrance);
        return 0;
    }
    if (auto* exit = dynamic_cast<co_RS_Exit*>(child)) {
        exits.push_back(exit);
        return 0;
    }
    // Inside an inner program the audio send and receive steps serve the exits
    // and entrances, and resamplers do not nest.
    if (dynamic_cast<co_Resampler*>(child) != nullptr
        || dynamic_cast<co_AudioSend*>(child) != nullptr
        || dynamic_cast<co_AudioReceive*>(child) != nullptr)
        return SetErrorMessage(kErrChildNotAccepted);
    // Any stand-alone or parent object, the motion worlds included, may run
    // inside; a child class belongs to a parent of its own.
    if (child != nullptr && child->GetRole() != kObjectChild
        && child->GetCategory() == kCategoryOther) {
        innerObjects.push_back(child);
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

} // namespace DSP_OBJECTS
