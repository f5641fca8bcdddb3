#pragma once
// "GABOR_FILTER": measures, for every element's input, the magnitude of its
// component at FREQ over a window of WIDTH periods; one step for all. The
// step runs in place in the interpreter on the audio thread; the filter
// builds, runs and releases everything its elements need.

#include "engine/core/CalcObject.h"

#include <memory>
#include <vector>

namespace DSP_OBJECTS {

class co_GaborElement;
struct GaborFilter;

class co_GaborFilter : public CalcObjectParent {
public:
    enum Prop : int { kFreq, kWidth };

    co_GaborFilter();
    ~co_GaborFilter() override;
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
    int AppendChild(CalcObject* child) override;

private:
    std::unique_ptr<GaborFilter> body;
    // Children in append order; the object manager owns them.
    std::vector<co_GaborElement*> elements;
};

} // namespace DSP_OBJECTS
