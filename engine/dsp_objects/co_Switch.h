#pragma once
// "SWITCH": every element cross-fades to its input of the letter whose trigger
// was clicked; one step for all elements, whose body the interpreter calls
// on the audio thread.

#include "engine/core/CalcObject.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace DSP_OBJECTS {

class co_SwitchElement;
struct Switch;

class co_Switch : public CalcObjectParent {
public:
    enum Prop : int { kDecayTime, kTriggerA, kTriggerB, kTriggerC, kTriggerD };

    co_Switch();
    ~co_Switch() override;
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ResolveLinks(DSPBuildContext& context) override;
    int ReleaseDSP() override;
    int AppendChild(CalcObject* child) override;

private:
    struct Trigger {
        std::uint32_t mask = 0;
        // Index of the first term of element 0's input of this letter.
        int firstTerm = -1;
    };

    std::unique_ptr<Switch> body;
    // Children in append order; the object manager owns them.
    std::vector<co_SwitchElement*> elements;
    Trigger triggers[4];
};

} // namespace DSP_OBJECTS
