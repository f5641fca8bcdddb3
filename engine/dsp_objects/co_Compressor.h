#pragma once
// "COMPRESSOR": a feed-forward compressor over its elements' channels, with
// peak or mean detection, optional linked gain and look-ahead; one step.

#include "engine/core/CalcObject.h"

#include <memory>
#include <vector>

namespace DSP_OBJECTS {

struct Compressor;
class co_CompressorElement;

class co_Compressor : public CalcObjectParent {
public:
    enum Prop : int { kThreshold, kRatio, kType, kLink, kAttack, kRelease, kLookahead };

    co_Compressor();
    ~co_Compressor() override;
    CalcObject* CreateInstance() const override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
    int AppendChild(CalcObject* child) override;

private:
    std::unique_ptr<Compressor> body;
    // Children in append order; the object manager owns them.
    std::vector<co_CompressorElement*> elements;
};

} // namespace DSP_OBJECTS
