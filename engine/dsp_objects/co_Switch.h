#pragma once
// "SWITCH": every element cross-fades to its input of the letter whose trigger
// was clicked; one step for all elements.

#include "engine/core/CalcObject.h"

#include <vector>

namespace DSP_OBJECTS {

class co_SwitchElement;

class co_Switch : public CalcObjectParent {
public:
    enum Prop : int { kDecayTime, kTriggerA, kTriggerB, kTriggerC, kTriggerD };

    co_Switch();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
    int AppendChild(CalcObject* child) override;

private:
    // Children in append order; the object manager owns them.
    std::vector<co_SwitchElement*> elements;
};

} // namespace DSP_OBJECTS
