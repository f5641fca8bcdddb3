#include "co_AbstractWaveTable.h"

#include "co_AutoWaveReader.h"
#include "co_WaveReader.h"
#include "engine/core/EngineErrors.h"

namespace DSP_OBJECTS {

int co_AbstractWaveTable::AllocateOutputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_AbstractWaveTable::BindInputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_AbstractWaveTable::ReleaseDSP()
{
    return 0;
}

int co_AbstractWaveTable::AppendChild(CalcObject* child)
{
    if (auto* reader = dynamic_cast<co_WaveReader*>(child)) {
        readers.push_back(reader);
        return 0;
    }
    if (auto* autoReader = dynamic_cast<co_AutoWaveReader*>(child)) {
        autoReaders.push_back(autoReader);
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

} // namespace DSP_OBJECTS
