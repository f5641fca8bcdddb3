#pragma once
// The settings store: the registry's keys and typed values kept in text
// files (RegistryDocument.h has the format).
//
//   RegistryRoot::CurrentUser()   $XDG_CONFIG_HOME/PELTAN/settings.reg
//                                 (default ~/.config/PELTAN/settings.reg)
//   RegistryRoot::LocalMachine()  machine.reg beside the program, which the
//                                 build writes (driver registrations)
//   RegistryRoot::ClassesRoot()   the machine file's "Software\Classes"
//
// Typical use:
//   RegistryKey key = RegistryKey::Open(RegistryRoot::LocalMachine(), "software\\asio");
//   for (const std::string& name : key.SubKeyNames()) ...
//   std::optional<std::string> clsid = sub.ReadString("clsid");   // REG_SZ only
//   std::optional<std::uint32_t> size = key.ReadDword("RecBufferSize"); // REG_DWORD only
//
// A read gives nothing when the value is missing or has the other type.
// Writes collect in the key and reach the file at Flush (or when the key is
// destroyed): the file is read again, the key's writes applied, and the
// whole written to a temporary file that then replaces it, so a crash
// leaves the old file or the new one, never half of one. Objects of this
// class belong to one thread at a time.

#include "RegistryDocument.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct RegistryRoot {
    std::filesystem::path file;
    std::string prefix; // key path inside the file that this root starts at

    static RegistryRoot CurrentUser();
    static RegistryRoot LocalMachine();
    static RegistryRoot ClassesRoot();
};

class RegistryKey {
public:
    // An existing key, for reading; not open when the key or the file is
    // not there or the file cannot be read.
    static RegistryKey Open(const RegistryRoot& root, std::string_view keyPath);
    // The key, made when missing; not open when an existing file cannot be
    // read (it is then never overwritten).
    static RegistryKey Create(const RegistryRoot& root, std::string_view keyPath);

    RegistryKey() = default;
    RegistryKey(RegistryKey&& other) noexcept;
    RegistryKey& operator=(RegistryKey&& other) noexcept;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey(); // flushes pending writes; a failure is ignored

    bool IsOpen() const { return open; }
    // An empty name reads the key's default value.
    std::optional<std::string> ReadString(std::string_view name) const;
    std::optional<std::uint32_t> ReadDword(std::string_view name) const;
    std::vector<std::string> SubKeyNames() const;

    // False when the key is not open for writing, or the text holds a zero
    // byte (a registry string ends at its first zero).
    bool WriteString(std::string_view name, std::string_view text);
    bool WriteDword(std::string_view name, std::uint32_t number);
    // Writes the pending values; false when the file cannot be written.
    bool Flush();

private:
    bool Write(RegistryValue value);

    RegistryRoot root;
    std::string path; // inside the file, prefix included
    RegistryDocument document;
    std::vector<RegistryValue> pending;
    bool open = false;
    bool writable = false;
};

} // namespace platform
