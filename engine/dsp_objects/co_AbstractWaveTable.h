#pragma once
// Base of the two wave tables: one step reads the table for all readers, the
// auto readers first, then the plain readers, each group in append order.
// The tables differ only in where the values come from. The step's body
// (WaveTableBody) runs on the audio thread.

#include "engine/core/CalcObject.h"

#include <memory>
#include <vector>

namespace DSP_OBJECTS {

class co_AutoWaveReader;
class co_WaveReader;
struct WaveTableBody;

class co_AbstractWaveTable : public CalcObjectParent {
public:
    ~co_AbstractWaveTable() override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    int ReleaseDSP() override;
    int AppendChild(CalcObject* child) override;

protected:
    // Hooks of the shared passes, each 0 or -1 after an error: the source's
    // own check, the filling of the table (which also chooses the opcode),
    // and the source's own input ports. The check and the ports do nothing
    // unless a table has them.
    virtual int CheckSource(DSPBuildContext& context);
    virtual int BuildTable(DSPBuildContext& context) = 0;
    virtual int BindSource(DSPBuildContext& context);

    int opcode = 0;
    std::unique_ptr<WaveTableBody> body;

private:
    int AssignReaderSlots(DSPBuildContext& context);

    // Children in append order; the object manager owns them.
    std::vector<co_WaveReader*> readers;
    std::vector<co_AutoWaveReader*> autoReaders;
};

} // namespace DSP_OBJECTS
