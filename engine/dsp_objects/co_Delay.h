#pragma once
// "DELAY_BODY": a circular delay line with feedback, read by its taps; the
// body runs every tap in its one step.

#include "engine/core/CalcObject.h"

#include <memory>
#include <vector>

namespace DSP_OBJECTS {

struct Delay;
class co_DelayTap;
class co_DelayTapCon;

class co_Delay : public CalcObjectParent {
public:
    enum Prop : int { kInput, kThru, kMaxTime };

    co_Delay();
    ~co_Delay() override;
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
    int AppendChild(CalcObject* child) override;

private:
    // The slot of the first tap in body order: constant, linear, then sinc.
    int FirstTapSlot() const;

    std::unique_ptr<Delay> body;
    // Children in append order; the object manager owns them.
    std::vector<co_DelayTap*> taps;
    std::vector<co_DelayTapCon*> constTaps;
    // The "DELAY_TAP" children filed by their accuracy at preparation.
    std::vector<co_DelayTap*> linearTaps;
    std::vector<co_DelayTap*> sincTaps;
};

} // namespace DSP_OBJECTS
