#pragma once
// What the hardware dialog offers: the pro-audio drivers of the machine that
// can run at 48000 Hz, with their preferred buffer sizes and channel pairs,
// those that cannot be used now, and the wave devices. Each driver is opened
// only while its data is read, and the driver list is gone again after every
// call, so no driver stays loaded once the dialog has its data.
// User-interface thread only.

#include "host/playrun/HostServices.h"

class DriverCatalog final : public AudioDeviceCatalog {
public:
    bool ListDrivers(std::vector<DeviceItem>& drivers) override;
    bool DriverPorts(const std::string& name, int place, PortNames& ports) override;
    PortNames WaveDevices() override;
};
