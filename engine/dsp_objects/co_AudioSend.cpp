/*
 * Adds a step with neither body nor output slot in the allocation pass, then gives it the
 * connections of SEND in the bind pass.
 */
#include "co_AudioSend.h"

#include "engine/core/DSPBuildContext.h"
#include "engine/core/DSPOpcode.h"

#include <new>

namespace DSP_OBJECTS {

co_AudioSend::co_AudioSend()
{
    className = L"AUDIO_SEND";
    role = kObjectStandAlone;
    category = kCategoryOther;
    AddProp(kSend, kPropFloat, kRoleInput, L"SEND");
}

CalcObject* co_AudioSend::CreateInstance() const
{
    return new (std::nothrow) co_AudioSend();
}

int co_AudioSend::AllocateOutputs(DSPBuildContext& context)
{
    // The -1 stands where a step with an output passes its slot.
    return AddStep(context, kOpAudioSend, nullptr, -1);
}

int co_AudioSend::BindInputs(DSPBuildContext& context)
{
    if (CollectConnections(context, kSend) < 0)
        return -1;
    return LinkStepInputs(context);
}

int co_AudioSend::ReleaseDSP()
{
    return 0;
}

} // namespace DSP_OBJECTS
