#pragma once
// What the program's windows need of the host core and the audio devices:
// the settings store, the plug-ins and their effects, the host's messages,
// the audio devices the hardware dialog offers, and the pieces of a play
// run. The windows hold no other knowledge of them.

#include "PlayRun.h"
#include "host/core/EffectPlugin.h"
#include "host/core/HostSettings.h"
#include "plugins/EffectInterface.h"

#include <optional>
#include <string>
#include <vector>

// One item of the effect list.
struct ListedEffect {
    std::string displayName; // "folder/name" for a plug-in in a sub-folder
    EffectInfo info{};
};

// An item of the hardware dialog's device list: a driver with its preferred
// buffer size, or the wave-device entry with 0. A driver that is installed
// but cannot be used now (its server is not running) is not available.
struct DeviceItem {
    std::string name;
    int number = 0;
    bool available = true;
};

struct PortNames {
    std::vector<std::string> inputs; // one entry per channel pair
    std::vector<std::string> outputs;
};

class AudioDeviceCatalog {
public:
    virtual ~AudioDeviceCatalog() = default;
    // The drivers that can run at 48000 Hz, and those that do not
    // initialise now, marked not available, in list order; false when the
    // information cannot be gathered.
    virtual bool ListDrivers(std::vector<DeviceItem>& drivers) = 0;
    // The ports of the driver named `name` at `place` in the device list;
    // empty lists when it does not initialise, false on any other failure.
    virtual bool DriverPorts(const std::string& name, int place, PortNames& ports) = 0;
    // The wave devices: inputs and outputs by device number.
    virtual PortNames WaveDevices() = 0;
};

class HostServices {
public:
    virtual ~HostServices() = default;
    // Fills the settings; the main window's stored rectangle, when one is.
    virtual std::optional<ScreenRect> LoadSettings(HostSettings& settings) = 0;
    virtual void SaveSettings(const HostSettings& settings, const ScreenRect& mainRect) = 0;
    // Loads every plug-in and lists its effects in scan order, with the
    // messages to show (a folder that cannot be listed gives one and the
    // scan goes on); `fatal` when the program must close after them.
    struct ScanOutcome {
        bool fatal = false;
        std::vector<RunFailure> messages;
    };
    virtual ScanOutcome ScanEffects(std::vector<ListedEffect>& effects) = 0;
    // Stops and unloads every plug-in (at exit).
    virtual void UnloadEffects() = 0;
    virtual AudioDeviceCatalog& Devices() = 0;
    virtual PlayRunServices& Play() = 0;
    // The next message that another thread posted for the user (a
    // message id, or a text such as a file's error), or nothing.
    virtual std::optional<RunFailure> TakePostedMessage() = 0;
    // The picture of effect `effect` while it is prepared, else null; the
    // picture loader handed to the services made it.
    virtual const EffectPicture* Picture(int effect) = 0;
    virtual bool Prepared(int effect) = 0;
};
