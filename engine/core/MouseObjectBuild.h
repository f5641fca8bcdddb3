#pragma once
// The first pass shared by the four mouse classes: the mouse outputs take
// consecutive slots from a group of four on, in registration order, and
// the first mouse object emits the one step that smooths them all.

#include "CalcObject.h"
#include "DSPBuildContext.h"
#include "DSPOpcode.h"

#include <initializer_list>

template <typename Register>
int AllocateMouseOutputs(CalcObject& object, DSPBuildContext& context,
                         std::initializer_list<int> outputProps, Register&& registerEntries)
{
    const bool first = !context.mouse.stepEmitted;
    if (first)
        context.AlignSlots();
    int firstSlot = -1;
    for (const int prop : outputProps) {
        const int slot = object.SetSlot(prop, context.TakeSlot());
        if (firstSlot < 0)
            firstSlot = slot;
    }
    if (const int result = registerEntries(context.mouse); result < 0)
        return result;
    return first ? object.AddStep(context, kOpMouse, nullptr, firstSlot) : 0;
}
