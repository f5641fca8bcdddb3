/*
 * Stands between the output code and the driver interface, so that callers need no null test of
 * their own. Each call looks the driver up afresh through CurrentDriver; no pointer is kept here
 * that could outlive a change in the list. Plain forwards go through OnCurrent, while calls that
 * must fill outputs without a driver test for null themselves. A failed Init ends in Exit, after
 * which the other calls return kAsioNoDriver until another driver is made current.
 */
#include "AsioHost.h"

#include "AsioDriverList.h"

#include <cstring>

namespace AsioHost {

platform::asio::IAsioDriver* CurrentDriver()
{
    return AsioCurrentDriver();
}

namespace {

// The current driver's result of `call`, or kAsioNoDriver without one.
template <typename Call>
int OnCurrent(Call&& call)
{
    platform::asio::IAsioDriver* driver = CurrentDriver();
    return driver != nullptr ? call(*driver) : kAsioNoDriver;
}

} // namespace

int Init(ASIODriverInfo* info)
{
    // Set before the lookup, so both failure returns leave these values in place.
    info->driverVersion = 0;
    std::strcpy(info->name, "No ASIO Driver");
    platform::asio::IAsioDriver* driver = CurrentDriver();
    if (driver == nullptr)
        return kAsioNoDriver;
    // Here nonzero means success, unlike the driver calls below, where 0 does.
    if (!driver->init(info->sysRef)) {
        // The text must be fetched before Exit, which destroys the driver and leaves `driver`
        // dangling.
        driver->getErrorMessage(info->errorMessage);
        info->errorMessage[sizeof info->errorMessage - 1] = '\0';
        Exit();
        return kAsioNoDriver;
    }
    std::strcpy(info->errorMessage, "No ASIO Driver Error");
    driver->getDriverName(info->name);
    // Ends the name inside its array even if the driver filled every byte.
    info->name[sizeof info->name - 1] = '\0';
    info->driverVersion = driver->getDriverVersion();
    return 0;
}

void Exit()
{
    // A driver is current only while the list exists.
    if (AsioDriverList* list = TheAsioDriverList())
        list->ReleaseCurrent();
}

int Start()
{
    return OnCurrent([&](platform::asio::IAsioDriver& driver) { return driver.start(); });
}

int Stop()
{
    return OnCurrent([&](platform::asio::IAsioDriver& driver) { return driver.stop(); });
}

int GetChannels(int* inputs, int* outputs)
{
    platform::asio::IAsioDriver* driver = CurrentDriver();
    if (driver == nullptr) {
        *inputs = *outputs = 0;
        return kAsioNoDriver;
    }
    return driver->getChannels(inputs, outputs);
}

int GetLatencies(int* input, int* output)
{
    platform::asio::IAsioDriver* driver = CurrentDriver();
    if (driver == nullptr) {
        *input = *output = 0;
        return kAsioNoDriver;
    }
    return driver->getLatencies(input, output);
}

int GetBufferSize(int* minSize, int* maxSize, int* preferred, int* granularity)
{
    platform::asio::IAsioDriver* driver = CurrentDriver();
    if (driver == nullptr) {
        *minSize = *maxSize = *preferred = *granularity = 0;
        return kAsioNoDriver;
    }
    return driver->getBufferSize(minSize, maxSize, preferred, granularity);
}

int CanSampleRate(double rate)
{
    return OnCurrent(
        [&](platform::asio::IAsioDriver& driver) { return driver.canSampleRate(rate); });
}

int GetSampleRate(double* rate)
{
    // Without a driver *rate keeps its old value, so test the result before reading it.
    return OnCurrent(
        [&](platform::asio::IAsioDriver& driver) { return driver.getSampleRate(rate); });
}

int SetSampleRate48000()
{
    return OnCurrent(
        [&](platform::asio::IAsioDriver& driver) { return driver.setSampleRate(48000.0); });
}

int GetChannelInfo(ASIOChannelInfo* info)
{
    platform::asio::IAsioDriver* driver = CurrentDriver();
    if (driver == nullptr) {
        info->channelGroup = -1;
        info->type = 0;
        std::strcpy(info->name, "None");
        return kAsioNoDriver;
    }
    return driver->getChannelInfo(info);
}

int CreateBuffers(ASIOBufferInfo* infos, int count, int frames, const ASIOCallbacks* callbacks)
{
    platform::asio::IAsioDriver* driver = CurrentDriver();
    if (driver == nullptr) {
        // Only the pointers are cleared; the caller's isInput and channelNum stay as set.
        for (int i = 0; i < count; ++i)
            infos[i].buffers[0] = infos[i].buffers[1] = nullptr;
        return kAsioNoDriver;
    }
    return driver->createBuffers(infos, count, frames, callbacks);
}

int DisposeBuffers()
{
    return OnCurrent([&](platform::asio::IAsioDriver& driver) { return driver.disposeBuffers(); });
}

int OutputReady()
{
    // CASIOOut also calls this once while opening: a result of 0 makes its callback repeat the
    // call after every buffer switch.
    return OnCurrent([&](platform::asio::IAsioDriver& driver) { return driver.outputReady(); });
}

} // namespace AsioHost
