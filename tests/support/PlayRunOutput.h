#pragma once
// The two outputs a play run can play through, as the device tests'
// parameter: the pro-audio driver ("JACK") or the wave devices (ALSA).

#include "host/CWaveAPI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

enum class Output { kJackDriver, kWaveDevices };

// The output object the program creates for it.
std::unique_ptr<CWaveAPI> MakeOutput(Output output);
// Its name in the names of the tests.
std::string OutputName(const testing::TestParamInfo<Output>& info);
