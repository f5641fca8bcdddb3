#pragma once
// The pro-audio driver interface as the host uses it: our own abstract class
// with the operations and records the host's driver list and output call
// on. A driver is a shared library that exports kAsioFactoryName; the host
// creates drivers by class id (DriverFactory.h) and deletes them through
// the virtual destructor.
//
// Threads: every operation runs on the host's user-interface thread except
// outputReady, which the host calls from the driver's callback thread. The
// driver calls the host's callbacks from a thread of its own between start
// and stop.

#include "ClassId.h"

namespace platform::asio {

// Results of the driver operations. 0 is success; the negative values are
// the driver's refusals.
enum AsioError : int {
    kAsioOk = 0,
    kAsioNotPresent = -1000,
    kAsioHardwareFault = -999,
    kAsioInvalidParameter = -998,
    kAsioInvalidMode = -997,
    kAsioNoClock = -995,
    kAsioNoMemory = -994,
};

// Sample types of a channel's buffer.
enum AsioSampleType : int {
    kInt16MSB = 0,
    kInt24MSB = 1,
    kInt32MSB = 2,
    kFloat32MSB = 3,
    kFloat64MSB = 4,
    kInt32MSB16 = 8,
    kInt32MSB18 = 9,
    kInt32MSB20 = 10,
    kInt32MSB24 = 11,
    kInt16LSB = 16,
    kInt24LSB = 17,
    kInt32LSB = 18,
    kFloat32LSB = 19,
    kFloat64LSB = 20,
    kInt32LSB16 = 24,
    kInt32LSB18 = 25,
    kInt32LSB20 = 26,
    kInt32LSB24 = 27,
};

// Selectors of the host's message callback.
enum AsioMessageSelector : int {
    kSelectorSupported = 1,
    kEngineVersion = 2,
    kResetRequest = 3,
    kBufferSizeChange = 4,
    kResyncRequest = 5,
    kLatenciesChanged = 6,
    kSupportsTimeInfo = 7,
    kSupportsTimeCode = 8,
};

struct ASIODriverInfo {
    int asioVersion;
    int driverVersion;
    char name[32];
    char errorMessage[124];
    void* sysRef;
};

struct ASIOChannelInfo {
    int channel;
    int isInput;
    int isActive;
    int channelGroup;
    int type;
    char name[32];
};

struct ASIOBufferInfo {
    int isInput;
    int channelNum;
    void* buffers[2];
};

// The time record of a buffer switch; the host reads none of it.
struct ASIOTime {
    double samplePosition;
    double systemTimeNs;
    double sampleRate;
    int flags;
    int reserved[7];
};

struct ASIOCallbacks {
    void (*bufferSwitch)(int bufferIndex, int directProcess);
    void (*sampleRateDidChange)(double rate);
    int (*asioMessage)(int selector, int value, void* message, double* opt);
    ASIOTime* (*bufferSwitchTimeInfo)(ASIOTime* params, int bufferIndex, int directProcess);
    // Called once on the driver's callback thread after start and before
    // its first buffer switch, so that the host can make what that thread
    // needs (the engine's worker team) outside the time of a buffer. May be
    // null.
    void (*audioThreadStarted)();
};

class IAsioDriver {
public:
    virtual ~IAsioDriver() = default;

    virtual bool init(void* sysRef) = 0;
    virtual void getDriverName(char name[32]) = 0;
    virtual int getDriverVersion() = 0;
    virtual void getErrorMessage(char message[124]) = 0;
    virtual int start() = 0;
    virtual int stop() = 0;
    virtual int getChannels(int* inputs, int* outputs) = 0;
    virtual int getLatencies(int* input, int* output) = 0;
    virtual int getBufferSize(int* minSize, int* maxSize, int* preferred, int* granularity) = 0;
    virtual int canSampleRate(double rate) = 0;
    virtual int getSampleRate(double* rate) = 0;
    virtual int setSampleRate(double rate) = 0;
    virtual int getChannelInfo(ASIOChannelInfo* info) = 0;
    virtual int createBuffers(ASIOBufferInfo* infos, int count, int frames,
                              const ASIOCallbacks* callbacks) = 0;
    virtual int disposeBuffers() = 0;
    virtual int outputReady() = 0;
};

// Results of creating a driver besides 0: negative, like the results of
// creating an in-process object.
inline constexpr int kClassNotRegistered = static_cast<int>(0x80040154u);
inline constexpr int kClassNotAvailable = static_cast<int>(0x80040111u);
inline constexpr int kServerCannotLoad = static_cast<int>(0x8007007Eu);
inline constexpr int kOutOfMemory = static_cast<int>(0x8007000Eu);

// The factory every driver library exports: makes the driver of `classId`
// into *driver. 0, or kClassNotAvailable when the library has no such
// class, or kOutOfMemory.
using AsioFactory = int (*)(const ClassId* classId, IAsioDriver** driver);
inline constexpr const char* kAsioFactoryName = "DorveCreateAsioDriver";

} // namespace platform::asio
