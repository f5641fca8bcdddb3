#pragma once
// The pro-audio drivers installed on the machine, as the machine scope of
// the settings store registers them under "software\asio", and the one
// driver that is current. The list alone owns that driver: OpenDriver
// creates it and ReleaseCurrent releases it, so at most one driver exists
// and the host layer (AsioHost) never reaches one that is gone. At most one
// list exists per process; it runs on the user-interface thread only, but
// for AsioCurrentDriver, which the driver's thread reads while the driver
// runs.

#include "platform/asio/DriverFactory.h"

#include <memory>
#include <string>
#include <vector>

// Results of the list's operations besides 0.
inline constexpr int kAsioNoBuffer = -5001;
inline constexpr int kAsioDriverExists = -5002;
inline constexpr int kAsioNoEntry = -5003;

// Driver names handed out are cut to this buffer size.
inline constexpr int kAsioNameBytes = 32;

struct AsioDriverEntry {
    int position = 0;
    platform::asio::ClassId classId;
    std::string driverFile;
    std::string name; // at most 127 bytes
};

class AsioDriverList {
public:
    AsioDriverList() = default;
    ~AsioDriverList() { ReleaseCurrent(); }
    AsioDriverList(const AsioDriverList&) = delete;
    AsioDriverList& operator=(const AsioDriverList&) = delete;

    int GetCount() const { return static_cast<int>(entries.size()); }
    // The name into a buffer of kAsioNameBytes: whole when it fits, else
    // its first 28 bytes (whole characters) and "...".
    int GetName(int position, char* buffer) const;
    int GetNames(char (*names)[kAsioNameBytes], int max) const;
    // Creates the entry's driver and makes it current, releasing the
    // driver current before; kAsioDriverExists when it is current already.
    int OpenDriver(int position);
    // Releases the entry's driver when it is the current one.
    int CloseDriver(int position);
    bool SelectDriver(const char* name);
    // Safe to call with no driver current.
    void ReleaseCurrent();
    bool GetCurrentName(char* buffer) const;

    // Reads the registrations; used by EnsureAsioDriverList.
    void ReadRegistry();

private:
    std::vector<AsioDriverEntry> entries;
    // -1 exactly when `current` is null.
    int currentPosition = -1;
    std::unique_ptr<platform::asio::DriverInstance> current;
};

// Makes the list when there is none; false only when it cannot be made.
bool EnsureAsioDriverList();
// Releases every created driver and the list.
void DeleteAsioDriverList();
// The list, or null.
AsioDriverList* TheAsioDriverList();
// The list's current driver, or null.
platform::asio::IAsioDriver* AsioCurrentDriver();
// Makes the first creatable driver from `start` on current; with a name,
// only drivers of that name are tried.
bool AsioLoadDriver(const char* name, int start);
