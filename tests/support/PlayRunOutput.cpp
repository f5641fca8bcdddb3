/*
 * Picks the output class and the test name for an Output value; GoogleTest takes only letters,
 * digits and underscores in such names.
 */
#include "PlayRunOutput.h"

#include "host/CASIOOut.h"
#include "host/CMmeOut.h"

std::unique_ptr<CWaveAPI> MakeOutput(Output output)
{
    if (output == Output::kWaveDevices)
        return std::make_unique<CMmeOut>();
    return std::make_unique<CASIOOut>();
}

std::string OutputName(const testing::TestParamInfo<Output>& info)
{
    return info.param == Output::kJackDriver ? "JackDriver" : "WaveDevices";
}
