#pragma once
// "WAVETABLE_REC": a ring of BUF_SIZE milliseconds that records its INPUT
// while its readers play it; readers are faded out around the recording
// position over MASK_TIME so the seam is never heard.

#include "co_AbstractWaveTable.h"

namespace DSP_OBJECTS {

class co_WaveTable_Rec : public co_AbstractWaveTable {
public:
    enum Prop : int { kInput, kBufSize, kMaskTime, kAccuracy };

    co_WaveTable_Rec();
    CalcObject* CreateInstance() const override;

protected:
    int BuildTable(DSPBuildContext& context) override;
    int BindSource(DSPBuildContext& context) override;
};

} // namespace DSP_OBJECTS
