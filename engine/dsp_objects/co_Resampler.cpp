#include "co_Resampler.h"

#include "co_AudioReceive.h"
#include "co_AudioSend.h"
#include "co_RS_Entrance.h"
#include "co_RS_Exit.h"
#include "engine/core/EngineErrors.h"

#include <new>

namespace DSP_OBJECTS {

co_Resampler::co_Resampler()
{
    className = L"RESAMPLER";
    role = kObjectParent;
    category = kCategoryOther;
    AddProp(kPropFloat, kRoleInput, L"SAMPLING_RATE");
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"MIN_RATE", Between(1000.0f, 1000000.0f),
                        1000.0f);
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"MAX_RATE", Between(1000.0f, 1000000.0f),
                        1000000.0f);
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"LATENCY", Between(0.0f, 10.0f), 0.5f);
    AddProp(kPropFloat, kRoleInput, L"ALIAS");
    AddProp(kPropFloat, kRoleOutput, L"LATENCY_OUT");
}

CalcObject* co_Resampler::CreateInstance() const
{
    return new (std::nothrow) co_Resampler();
}

int co_Resampler::AllocateOutputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_Resampler::BindInputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_Resampler::ReleaseDSP()
{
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
