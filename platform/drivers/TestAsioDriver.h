#pragma once
// A driver for tests: channels, names, rates, buffer sizes and sample types
// are set beforehand through the library's control exports; its own thread
// makes buffer switches only when a test asks for them, so tests step the
// host's callback block by block without timing. Every output buffer the
// host fills is kept, byte for byte, for the test to read; input buffers
// are filled from bytes the test provides.
//
// One family of class ids: data1..data3 of kClassId with any last byte
// ("unit"); the unit shows in the driver's name, and unit 0xFF refuses to
// be created.

#include "platform/asio/AsioDriver.h"

namespace platform::drivers {

inline constexpr asio::ClassId kTestDriverClassId{
    0x6641DF8A, 0x99D4, 0x4FE4, {0xBB, 0x47, 0x9D, 0x22, 0xA4, 0x35, 0x2B, 0x00}};

struct TestDriverSetup {
    int inputs = 2;
    int outputs = 2;
    int minSize = 64;
    int maxSize = 4096;
    int preferred = 256;
    int granularity = -1;
    double rate = 48000.0;
    bool accepts48000 = true; // setSampleRate(48000) switches the rate
    bool initFails = false;
    bool startFails = false; // start() refuses
    bool outputReadySupported = true;
    int sampleType = asio::kFloat32LSB; // every channel's type
    // Channel names are "<prefix> <channel + 1>" with these prefixes.
    char inputPrefix[16] = "In";
    char outputPrefix[16] = "Out";
};

} // namespace platform::drivers

// The control exports, found by tests with dlsym on the driver library.
extern "C" {
using TestDriverConfigure = void (*)(const platform::drivers::TestDriverSetup* setup);
// Makes `count` buffer switches on the driver's thread and returns when
// they are done; false when the driver is not running.
using TestDriverStep = bool (*)(int count);
// The bytes the host wrote into output channel `channel` so far, at most
// `size`; returns the number available.
using TestDriverTakeOutput = int (*)(int channel, void* bytes, int size);
// Bytes fed to input channel `channel` from the next buffer switch on.
using TestDriverFeedInput = void (*)(int channel, const void* bytes, int size);
// Sends a message to the host's message callback, returns its answer.
using TestDriverSendMessage = int (*)(int selector, int value);
// The number of buffer switches and of thread-start calls made so far.
using TestDriverCounts = void (*)(int* switches, int* threadStarts);
// The number of drivers created and not yet deleted.
using TestDriverLiveDrivers = int (*)();
}
