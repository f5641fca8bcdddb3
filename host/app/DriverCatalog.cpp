#include "DriverCatalog.h"

#include "host/devices/AsioDriverList.h"
#include "host/devices/AsioHost.h"
#include "platform/wave/WaveDeviceNames.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int kMaxDrivers = 99;
constexpr int kMaxInputs = 16;
constexpr int kMaxOutputs = 24;
constexpr double kRunRate = 48000.0;

// Deletes the driver list, and with it every driver it created, on every
// way out.
struct ListRelease {
    ~ListRelease() { DeleteAsioDriverList(); }
};

// Names of channels 0, 2, 4, ... of one direction: a port is a pair named
// by its first channel (an odd last channel is a port of its own). Every
// channel's information must come, as the output asks for all of them.
bool PortNamesOf(bool input, int channels, std::vector<std::string>& names)
{
    for (int channel = 0; channel < channels; ++channel) {
        AsioHost::ASIOChannelInfo info{};
        info.channel = channel;
        info.isInput = input ? 1 : 0;
        if (AsioHost::GetChannelInfo(&info) != 0)
            return false;
        if (channel % 2 == 0)
            names.emplace_back(info.name, strnlen(info.name, sizeof info.name));
    }
    return true;
}

// The data of the driver just made current; false when a query fails.
bool ReadDriver(int& preferred, bool& runs48000)
{
    int inputs = 0;
    int outputs = 0;
    int minSize = 0;
    int maxSize = 0;
    int granularity = 0;
    double rate = 0.0;
    if (AsioHost::GetChannels(&inputs, &outputs) != 0
        || AsioHost::GetBufferSize(&minSize, &maxSize, &preferred, &granularity) != 0
        || AsioHost::GetSampleRate(&rate) != 0)
        return false;
    runs48000 = rate == kRunRate || AsioHost::CanSampleRate(kRunRate) == 0;
    return true;
}

} // namespace

bool DriverCatalog::ListDrivers(std::vector<DeviceItem>& drivers)
{
    const ListRelease release;
    if (!EnsureAsioDriverList())
        return false;
    AsioDriverList& list = *TheAsioDriverList();
    const int count = list.GetCount();
    if (count < 0 || count > kMaxDrivers)
        return false;
    char names[kMaxDrivers][kAsioNameBytes];
    list.GetNames(names, count);
    for (int position = 0; position < count; ++position) {
        // The driver at this very position: one that cannot be made is left
        // out, and its place never gets the data of a driver further on
        // that shares its name.
        // A driver that fails to create or to initialise is not current.
        if (list.OpenDriver(position) != 0)
            continue;
        AsioHost::ASIODriverInfo info{};
        if (AsioHost::Init(&info) != 0) {
            drivers.push_back({names[position], 0, false});
            continue;
        }
        int preferred = 0;
        bool runs48000 = false;
        const bool read = ReadDriver(preferred, runs48000);
        list.CloseDriver(position);
        if (!read)
            return false;
        if (runs48000)
            drivers.push_back({names[position], preferred});
    }
    return true;
}

bool DriverCatalog::DriverPorts(const std::string& name, int place, PortNames& ports)
{
    const ListRelease release;
    if (!AsioLoadDriver(name.c_str(), place))
        return false;
    AsioHost::ASIODriverInfo info{};
    if (AsioHost::Init(&info) != 0)
        return true;
    int inputs = 0;
    int outputs = 0;
    if (AsioHost::GetChannels(&inputs, &outputs) != 0)
        return false;
    return PortNamesOf(true, std::clamp(inputs, 0, kMaxInputs), ports.inputs)
           && PortNamesOf(false, std::clamp(outputs, 0, kMaxOutputs), ports.outputs);
}

PortNames DriverCatalog::WaveDevices()
{
    return {platform::wave::InputDeviceNames(), platform::wave::OutputDeviceNames()};
}
