#pragma once
// "RESAMPLER": runs its inner objects as a program of their own at the rate
// of its SAMPLING_RATE input; signals cross the rate boundary only through
// its entrances and exits.

#include "engine/core/CalcObject.h"

#include <vector>

namespace DSP_OBJECTS {

class co_RS_Entrance;
class co_RS_Exit;

class co_Resampler : public CalcObjectParent {
public:
    enum Prop : int { kSamplingRate, kMinRate, kMaxRate, kLatency, kAlias, kLatencyOut };

    co_Resampler();
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
    int AppendChild(CalcObject* child) override;

private:
    // Children in append order; the object manager owns them.
    std::vector<CalcObject*> innerObjects;
    std::vector<co_RS_Entrance*> entrances;
    std::vector<co_RS_Exit*> exits;
};

} // namespace DSP_OBJECTS
