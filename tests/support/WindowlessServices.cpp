/*
 * Assembles the services from the caller's picture loader and output factory and a device catalog
 * that finds nothing, so no audio hardware is asked.
 */
#include "WindowlessServices.h"

namespace {

// Only the hardware dialog asks for devices.
class NoDeviceCatalog final : public AudioDeviceCatalog {
public:
    // Reports failure and leaves the list as it was.
    bool ListDrivers(std::vector<DeviceItem>&) override { return false; }
    bool DriverPorts(const std::string&, int, PortNames&) override { return false; }
    PortNames WaveDevices() override { return {}; }
};

} // namespace

std::unique_ptr<PeltanServices> WindowlessServices(PlayRunParts::OutputFactory makeOutput,
                                                   PictureLoader loadPicture)
{
    // The services take ownership of the catalog.
    return std::make_unique<PeltanServices>(std::make_unique<NoDeviceCatalog>(),
                                            std::move(loadPicture), std::move(makeOutput));
}
