#pragma once
// The host's calls on the driver list's current pro-audio driver: each
// forwards to the driver's operation of the same meaning and returns its
// result, or kAsioNoDriver (filling its outputs as below) when no driver is
// current. The layer holds no driver of its own: what it releases, it
// releases through the list.
// Every call but OutputReady runs on the user-interface thread; OutputReady
// runs on the driver's callback thread while the driver runs.

#include "platform/asio/AsioDriver.h"

inline constexpr int kAsioNoDriver = -1000;

namespace AsioHost {

using platform::asio::ASIOBufferInfo;
using platform::asio::ASIOCallbacks;
using platform::asio::ASIOChannelInfo;
using platform::asio::ASIODriverInfo;

// Name "No ASIO Driver" and version 0 unless the driver initialises; a
// driver that does not is released.
int Init(ASIODriverInfo* info);
// Releases the current driver.
void Exit();
int Start();
int Stop();
int GetChannels(int* inputs, int* outputs);
int GetLatencies(int* input, int* output);
int GetBufferSize(int* minSize, int* maxSize, int* preferred, int* granularity);
int CanSampleRate(double rate);
int GetSampleRate(double* rate);
int SetSampleRate48000();
// Without a driver: group -1, sample type 0, name "None".
int GetChannelInfo(ASIOChannelInfo* info);
// Without a driver: both buffer pointers of every entry null.
int CreateBuffers(ASIOBufferInfo* infos, int count, int frames, const ASIOCallbacks* callbacks);
int DisposeBuffers();
int OutputReady();

// The driver the calls above reach, or null.
platform::asio::IAsioDriver* CurrentDriver();

} // namespace AsioHost
