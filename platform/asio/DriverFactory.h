#pragma once
// Creating a driver by class id: the class registration's "InprocServer32"
// value names the driver library, whose exported factory makes the driver.

#include "AsioDriver.h"
#include "platform/DynamicLibrary.h"
#include "platform/RegistryKey.h"

#include <filesystem>
#include <memory>

namespace platform::asio {

// A created driver with the library that made it; destroying it deletes the
// driver first, then releases the library.
class DriverInstance {
public:
    DriverInstance(DynamicLibrary library, IAsioDriver* driver);
    ~DriverInstance();
    DriverInstance(const DriverInstance&) = delete;
    DriverInstance& operator=(const DriverInstance&) = delete;

    IAsioDriver* Driver() const { return driver; }

private:
    DynamicLibrary library;
    IAsioDriver* driver;
};

// The scopes that hold the driver and class registrations: the program's
// machine scope, unless tests point them at a fixture file.
RegistryRoot MachineScope();
RegistryRoot ClassesScope();
void UseMachineScopeFile(const std::filesystem::path& file);

// A registered driver file as a path to open: a relative one is taken from
// the program's folder, never from the current folder.
std::string ResolveDriverFile(const std::string& file);

int CreateDriverInstance(const ClassId& classId, std::unique_ptr<DriverInstance>* instance);

} // namespace platform::asio
