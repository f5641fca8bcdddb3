/*
 * Builds one step that mixes several inputs per element, one for each trigger letter, under
 * weights that the triggers steer. The work spreads over three passes: AllocateOutputs records the
 * trigger masks and takes the slots, BindInputs collects inputs for the letters in use and notes
 * where each letter's begin, and ResolveLinks turns those notes into pointers and sets the
 * starting weights. The triggers array carries the results from pass to pass, so the order is
 * fixed.
 */
#include "co_Switch.h"

#include "Switch.h"
#include "co_SwitchElement.h"
#include "engine/core/AlignedFloats.h"
#include "engine/core/DSPBuildContext.h"
#include "engine/core/DSPOpcode.h"
#include "engine/core/EngineErrors.h"
#include "engine/core/MouseRegistration.h"
#include "engine/core/ProcessingBody.h"

#include <new>

namespace DSP_OBJECTS {

co_Switch::co_Switch()
{
    className = L"SWITCH";
    role = kObjectParent;
    category = kCategoryOther;
    AddProp(kDecayTime, kPropFloat, kRoleInput, L"DECAY_TIME");
    // Clients look the triggers up by these names, misspelling included.
    AddPropIntDefault(kTriggerA, kPropInt, kRoleParameter4, L"TIRGGER_A", Between(0, 32), 0);
    AddPropIntDefault(kTriggerB, kPropInt, kRoleParameter4, L"TIRGGER_B", Between(0, 32), 0);
    AddPropIntDefault(kTriggerC, kPropInt, kRoleParameter4, L"TIRGGER_C", Between(0, 32), 0);
    AddPropIntDefault(kTriggerD, kPropInt, kRoleParameter4, L"TIRGGER_D", Between(0, 32), 0);
}

co_Switch::~co_Switch() = default;

CalcObject* co_Switch::CreateInstance() const
{
    return new (std::nothrow) co_Switch();
}

int co_Switch::AllocateOutputs(DSPBuildContext& context)
{
    if (elements.empty())
        return SetErrorMessage(kErrNoChildren);
    bool anyTrigger = false;
    for (int k = 0; k < Switch::kLetters; ++k) {
        // Letters are reached by adding k to the first property, so the trigger properties must
        // stay consecutive in the enum, as must the element's inputs used in BindInputs.
        triggers[k].mask = TriggerMask(GetInt(kTriggerA + k));
        triggers[k].firstTerm = -1;
        anyTrigger = anyTrigger || triggers[k].mask != 0;
    }
    // With no trigger at all, no letter could ever be selected, so the build is refused.
    if (!anyTrigger)
        return SetErrorMessage(kErrValueNotSet);
    if (MakeBody(body) != 0)
        return -1;
    context.AlignSlots();
    for (co_SwitchElement* element : elements)
        element->SetSlot(co_SwitchElement::kOutput, context.TakeSlot());
    return AddStep(context, kOpSwitch, body.get(), -1);
}

int co_Switch::BindInputs(DSPBuildContext& context)
{
    // Ports in the order Switch::DoDSP reads them.
    if (CollectConnections(context, kDecayTime) < 0)
        return -1;
    // Inputs are gathered letter by letter, and letters without a trigger are skipped. With A and
    // C in use and two elements, the order is A of both, then C of both, so C's start depends on
    // which letters are used and has to be remembered.
    for (int k = 0; k < Switch::kLetters; ++k) {
        if (triggers[k].mask == 0)
            continue;
        for (co_SwitchElement* element : elements) {
            const int first = CollectChildConnections(context, element,
                                                      co_SwitchElement::kInputA + k);
            if (first < 0)
                return -1;
            if (element == elements.front())
                triggers[k].firstTerm = first;
        }
    }
    return LinkStepInputs(context);
}

int co_Switch::ResolveLinks(DSPBuildContext& context)
{
    Switch& s = *body;
    const int n = static_cast<int>(elements.size());
    s.outputs = context.Cell(elements.front()->GetSlot(co_SwitchElement::kOutput));
    s.elementCount = n;
    // The fraction is cut off: a rate of 44100 gives 44 samples.
    s.samplesPerMs = static_cast<int>(context.samplingRate * 0.001);
    s.msCounter = 0;
    if (s.coefficientSmoother.Setup(1, 0.001f, -60.0f, context.samplingRate, 0.0001f, false) != 0
        || s.weightSmoother.Setup(4, 0.0001f, -60.0f, context.samplingRate, 0.0001f, false) != 0)
        return -1;
    // Rounds the element count up to a multiple of four, so that a row can be handled in groups of
    // four: 4 stays 4, and 5 becomes 8.
    const std::size_t rowFloats = static_cast<std::size_t>(((n - 1) & ~3) + 4);
    if (AllocZeroedFloats(s.values, Switch::kLetters * (rowFloats + 3)) != 0)
        return -1;
    // One zeroed block holds a row for each letter, then three short arrays with one float per
    // letter: targets, weights and normalised weights.
    float* tail = s.values.get() + Switch::kLetters * rowFloats;
    s.targets = tail;
    s.weights = tail + Switch::kLetters;
    s.normalisedWeights = tail + 2 * Switch::kLetters;
    bool selected = false;
    for (int k = 0; k < Switch::kLetters; ++k) {
        Switch::Channel& channel = s.channels[k];
        channel.mask = triggers[k].mask;
        if (channel.mask == 0)
            continue;
        channel.terms = context.Term(triggers[k].firstTerm);
        // Rows are placed by letter, used or not: with 8 floats per row, the third letter starts
        // at float 16.
        channel.row = s.values.get() + static_cast<std::size_t>(k) * rowFloats;
        // The first letter with a trigger plays alone from the first sample.
        if (!selected) {
            // Target and weight both start at 1, so there is no fade-in; the other letters keep
            // the zeros of the allocation. If the first letter has no trigger and the second has,
            // the second starts.
            s.targets[k] = 1.0f;
            s.weights[k] = 1.0f;
            selected = true;
        }
    }
    return 0;
}

int co_Switch::ReleaseDSP()
{
    body.reset();
    return 0;
}

// The order of appending fixes the order of outputs and of inputs within a letter.
int co_Switch::AppendChild(CalcObject* child)
{
    if (auto* p = dynamic_cast<co_SwitchElement*>(child)) {
        elements.push_back(p);
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

} // namespace DSP_OBJECTS
