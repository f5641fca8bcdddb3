/*
 * Lays out the voices of one oscillator for a single processing step. AllocateOutputs sorts them,
 * fills the body with the table and pitch factor, and has BuildVoices assign positions, output
 * slots and trigger groups. BindInputs needs those slots and that body, so it must come later.
 * Positions, slots, groups and pitch inputs share one voice order, which must not change between
 * the two calls.
 */
#include "co_WaveTableOSC.h"

#include "GuardedTable.h"
#include "WaveTableOSC.h"
#include "co_WaveTableOSC_Out.h"
#include "engine/core/AlignedFloats.h"
#include "engine/core/DSPBuildContext.h"
#include "engine/core/DSPOpcode.h"
#include "engine/core/EngineErrors.h"
#include "engine/core/MouseRegistration.h"
#include "engine/core/ProcessingBody.h"

#include <algorithm>
#include <new>

namespace DSP_OBJECTS {

namespace {

// Different for every ("TYPE", "TRIGGER") pair: looping voices before
// one-shot voices, within a type trigger 32 first down to 1, then the
// voices without a trigger.
int OscOutputKey(const co_WaveTableOSC_Out* voice)
{
    // TRIGGER spans 0 to 32, so a factor of 33 keeps the types apart: looping voices get 0
    // (trigger 32) to 32 (no trigger), one-shot voices 33 to 65.
    return voice->GetInt(co_WaveTableOSC_Out::kType) * 33
           - voice->GetInt(co_WaveTableOSC_Out::kTrigger) + 32;
}

// Stable, so that the voices of one pair keep their append order, which
// decides which voice of a one-shot pool starts first.
template <typename Iterator>
void SortOscOutputs(Iterator first, Iterator end)
{
    std::stable_sort(first, end, [](const co_WaveTableOSC_Out* a, const co_WaveTableOSC_Out* b) {
        return OscOutputKey(a) < OscOutputKey(b);
    });
}

} // namespace

co_WaveTableOSC::co_WaveTableOSC()
{
    className = L"WAVETABLE_OSC";
    role = kObjectParent;
    category = kCategoryOther;
    AddProp(kTable, kPropBulkFloat, kRoleParameter4, L"TABLE");
    AddPropFloatDefault(kBasePitch, kPropFloat, kRoleParameter4, L"BASE_PITCH",
                        Between(1.0f, 20000.0f), 1.0f);
    // Optional: the engine's rate stands in while it is unset.
    AddPropIntRange(kSamplingRate, kPropInt, kRoleParameter4, L"SAMPLING_RATE", AtLeast(1));
    AddPropIntDefault(kAccuracy, kPropInt, kRoleParameter4, L"ACCURACY", Between(0, 1), 0);
}

// Defined here, where WaveTableOSC is a complete type: the header only declares it, and unique_ptr
// needs the whole type to delete the body.
co_WaveTableOSC::~co_WaveTableOSC() = default;

CalcObject* co_WaveTableOSC::CreateInstance() const
{
    return new (std::nothrow) co_WaveTableOSC();
}

int co_WaveTableOSC::AllocateOutputs(DSPBuildContext& context)
{
    if (!IsValueSet(kTable))
        return SetErrorMessage(kErrValueNotSet);
    if (voices.empty())
        return SetErrorMessage(kErrNoChildren);
    for (const co_WaveTableOSC_Out* voice : voices)
        if (!voice->AreValuesReady())
            return SetErrorMessage(kErrValueNotSet);
    // The sort key reads TYPE and TRIGGER, hence the readiness check before it; BuildVoices relies
    // on the sorted order to find each group as one unbroken run.
    SortOscOutputs(voices.begin(), voices.end());

    if (MakeBody(body) != 0)
        return -1;
    const BulkValue* values = GetBulk(kTable);
    if (values == nullptr)
        return SetErrorMessage(kErrInternal);
    if (values->count < kMinTableValues || values->count > kMaxTableValues)
        return SetErrorMessage(kErrBadSize);
    body->lengthInt = values->count;
    body->table = MakeGuardedTable(values->data.get(), values->count);
    if (body->table == nullptr)
        return SetErrorMessage(kErrInternal);
    body->sinc = context.engine->sinc;
    body->length = static_cast<float>(values->count);

    const float ratio = IsValueSet(kSamplingRate) ? static_cast<float>(GetInt(kSamplingRate))
                                                        / static_cast<float>(context.samplingRate)
                                                  : 1.0f;
    // Table samples to advance per engine sample for each hertz of pitch: a 22050 Hz table with
    // BASE_PITCH 220 in a 44100 Hz engine gives 0.5 / 220, so a pitch of 440 moves one table
    // sample at a time.
    body->phaseStep = static_cast<float>(static_cast<double>(ratio)
                                         / static_cast<double>(GetFloat(kBasePitch)));

    if (BuildVoices(context) < 0)
        return -1;
    const int opcode = GetInt(kAccuracy) == 0 ? kOpWaveTableOscLinear : kOpWaveTableOscSinc;
    // The body writes the voices' cells itself: the step has no output.
    return AddStep(context, opcode, body.get(), -1);
}

// Positions, output slots and trigger groups, all in voice order.
int co_WaveTableOSC::BuildVoices(DSPBuildContext& context)
{
    const int count = static_cast<int>(voices.size());
    body->phases = AllocAlignedFloats(static_cast<std::size_t>(count));
    if (body->phases == nullptr)
        return SetErrorMessage(kErrInternal);

    std::vector<TriggerGroup> groups;
    int openKey = -1;
    context.AlignSlots();
    for (int i = 0; i < count; ++i) {
        co_WaveTableOSC_Out* voice = voices[static_cast<std::size_t>(i)];
        voice->SetSlot(co_WaveTableOSC_Out::kOutput, context.TakeSlot());
        const bool looping = voice->GetInt(co_WaveTableOSC_Out::kType) == 0;
        body->phases[i] = looping ? 0.0f : -1.0f;
        // Looping voices sort first, so this count is also the index of the first one-shot voice.
        if (looping)
            ++body->loopingVoiceCount;
        ++body->voiceCount;

        const int trigger = voice->GetInt(co_WaveTableOSC_Out::kTrigger);
        if (trigger == 0)
            continue;
        const int key = OscOutputKey(voice);
        // Equal keys are adjacent after the sort, so comparing with the last key is enough:
        // looping voices with triggers 5, 5, 2 and 0 make a group of two and a group of one, and
        // the last voice joins none.
        if (key != openKey) {
            TriggerGroup group;
            group.triggerMask = TriggerMask(trigger);
            // Points into phases, which must therefore stay in place as long as the groups are
            // used.
            group.firstVoice = body->phases.get() + i;
            group.groupSize = 0;
            group.nextVoice = looping ? -1 : 0;
            groups.push_back(group);
            openKey = key;
        }
        ++groups.back().groupSize;
    }

    if (!groups.empty()) {
        body->groups.reset(new (std::nothrow) TriggerGroup[groups.size()]);
        if (body->groups == nullptr)
            return SetErrorMessage(kErrInternal);
        std::copy(groups.begin(), groups.end(), body->groups.get());
    }
    body->groupCount = static_cast<int>(groups.size());
    return 0;
}

// Only the first voice's output cell is handed to the body, so the other cells must follow it in
// voice order, the order in which BuildVoices takes the slots.
int co_WaveTableOSC::BindInputs(DSPBuildContext& context)
{
    // Ports in the order WaveTableOSC::DoDSP reads them.
    body->outputs = context.Cell(voices.front()->GetSlot(co_WaveTableOSC_Out::kOutput));
    for (co_WaveTableOSC_Out* voice : voices)
        if (CollectChildConnections(context, voice, co_WaveTableOSC_Out::kPitch) < 0)
            return -1;
    return LinkStepInputs(context);
}

int co_WaveTableOSC::ReleaseDSP()
{
    // The voice list stays, so a later preparation sorts it again; with TYPE and TRIGGER
    // unchanged, the stable sort leaves it as it was.
    body.reset();
    return 0;
}

int co_WaveTableOSC::AppendChild(CalcObject* child)
{
    if (auto* voice = dynamic_cast<co_WaveTableOSC_Out*>(child)) {
        voices.push_back(voice);
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

} // namespace DSP_OBJECTS
