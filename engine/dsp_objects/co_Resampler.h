#pragma once
// "RESAMPLER": runs its inner objects as a program of their own at the rate
// of its SAMPLING_RATE input; signals cross the rate boundary only through
// its entrances and exits. Its one step in the main program runs the inner
// program once per inner sample on the audio thread.

#include "engine/core/CalcObject.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace DSP_OBJECTS {

class co_RS_Entrance;
class co_RS_Exit;
struct Resampler;

class co_Resampler : public CalcObjectParent {
public:
    enum Prop : int { kSamplingRate, kMinRate, kMaxRate, kLatency, kAlias, kLatencyOut };

    co_Resampler();
    ~co_Resampler() override;
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ResolveLinks(DSPBuildContext& context) override;
    int ReleaseDSP() override;
    int AppendChild(CalcObject* child) override;

private:
    std::unique_ptr<Resampler> body;
    // Children in append order; the object manager owns them.
    std::vector<CalcObject*> innerObjects;
    std::vector<co_RS_Entrance*> entrances;
    std::vector<co_RS_Exit*> exits;
    // The first build step of the inner program, whichever object added it.
    std::size_t firstInnerStep = 0;
};

} // namespace DSP_OBJECTS
