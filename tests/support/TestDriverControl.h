#pragma once
// The test driver's control exports, bound from the same library file the
// host's driver factory opens (the loader gives both the same instance),
// and machine registrations that point at it.

#include "platform/DynamicLibrary.h"
#include "platform/drivers/TestAsioDriver.h"

#include <string>
#include <vector>

class TestDriverControl {
public:
    TestDriverControl();

    static std::string LibraryPath();

    void Configure(const platform::drivers::TestDriverSetup& setup) const { configure(&setup); }
    bool Step(int count) const { return step(count); }
    // The bytes the host wrote into output channel `channel` so far.
    std::vector<unsigned char> Output(int channel) const;
    // The same bytes read as 32-bit float samples.
    std::vector<float> OutputFloats(int channel) const;
    void FeedInput(int channel, const std::vector<unsigned char>& bytes) const
    {
        feedInput(channel, bytes.data(), static_cast<int>(bytes.size()));
    }
    int SendMessage(int selector, int value) const { return sendMessage(selector, value); }
    int Switches() const;
    int ThreadStarts() const;
    int LiveDrivers() const { return liveDrivers(); }

private:
    platform::DynamicLibrary library;
    TestDriverConfigure configure = nullptr;
    TestDriverStep step = nullptr;
    TestDriverTakeOutput takeOutput = nullptr;
    TestDriverFeedInput feedInput = nullptr;
    TestDriverSendMessage sendMessage = nullptr;
    TestDriverCounts counts = nullptr;
    TestDriverLiveDrivers liveDrivers = nullptr;
};

// One driver registration for a machine-scope fixture.
struct DriverRegistration {
    DriverRegistration(std::string keyName, std::string description, int unit,
                       bool classRegistered = true, std::string file = "")
        : keyName(std::move(keyName)), description(std::move(description)), unit(unit),
          classRegistered(classRegistered), file(std::move(file))
    {
    }

    std::string keyName;
    std::string description; // none when empty
    int unit;                // the test driver's class id unit; -1: no "clsid" value
    bool classRegistered;
    std::string file; // the test driver when empty
};

// Writes the registrations into a fresh file and points the machine scope
// at it; an empty list writes a store without "software\asio".
void UseMachineRegistrations(const std::vector<DriverRegistration>& drivers);
std::string TestDriverClassIdText(int unit);
