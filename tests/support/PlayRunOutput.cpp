#include "PlayRunOutput.h"

#include "host/devices/AudioOutputFactory.h"

std::unique_ptr<CWaveAPI> MakeOutput(Output output)
{
    return MakeAudioOutput(output == Output::kWaveDevices);
}

std::string OutputName(const testing::TestParamInfo<Output>& info)
{
    return info.param == Output::kJackDriver ? "JackDriver" : "WaveDevices";
}
