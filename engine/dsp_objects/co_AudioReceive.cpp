/*
 * Adds a single step that has an output slot but no body, so preparation builds nothing that
 * ReleaseDSP would have to free.
 */
#include "co_AudioReceive.h"

#include "engine/core/DSPBuildContext.h"
#include "engine/core/DSPOpcode.h"

#include <new>

namespace DSP_OBJECTS {

co_AudioReceive::co_AudioReceive()
{
    className = L"AUDIO_RECEIVE";
    role = kObjectStandAlone;
    category = kCategoryOther;
    AddProp(kReceive, kPropFloat, kRoleOutput, L"RECEIVE");
}

CalcObject* co_AudioReceive::CreateInstance() const
{
    return new (std::nothrow) co_AudioReceive();
}

int co_AudioReceive::AllocateOutputs(DSPBuildContext& context)
{
    const int slot = SetSlot(kReceive, context.TakeSlot());
    return AddStep(context, kOpAudioReceive, nullptr, slot);
}

int co_AudioReceive::BindInputs(DSPBuildContext&)
{
    // RECEIVE is an output and the only property, so there are no connections to collect.
    return 0;
}

int co_AudioReceive::ReleaseDSP()
{
    return 0;
}

} // namespace DSP_OBJECTS
