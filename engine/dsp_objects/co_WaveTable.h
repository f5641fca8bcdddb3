#pragma once
// "WAVETABLE": a fixed table of values, handed over as TABLE and recorded at
// its own SAMPLING_RATE, read cyclically by its readers.

#include "co_AbstractWaveTable.h"

namespace DSP_OBJECTS {

class co_WaveTable : public co_AbstractWaveTable {
public:
    enum Prop : int { kTable, kSamplingRate, kAccuracy };

    co_WaveTable();
    CalcObject* CreateInstance() const override;

protected:
    int CheckSource(DSPBuildContext& context) override;
    int BuildTable(DSPBuildContext& context) override;
};

} // namespace DSP_OBJECTS
