/*
 * Offers registry-like keys on top of text files. Open and Create read the whole file into the
 * key's own RegistryDocument, and reads are answered from that copy. A write changes the copy and
 * also joins a pending list; Flush reads the file afresh, applies the list to it and replaces the
 * file. The destructor and move assignment flush as well but swallow failures, so a caller who
 * needs the outcome has to call Flush itself.
 */
#include "RegistryKey.h"

#include "DynamicLibrary.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace platform {
namespace {

// Missing is kept apart from Failed: Create and Flush treat an absent file as an empty store, but
// must not replace one that exists and could not be read.
enum class FileRead { Ok, Missing, Failed };

FileRead ReadWholeFile(const std::filesystem::path& file, std::string& text)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // ENOTDIR means that a part of the path is no folder, so the file cannot exist either.
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Failed;
    text.clear();
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file; a negative count here is a real error, and text may then
        // hold only part of the contents.
        if (got <= 0) {
            ::close(fd);
            return got == 0 ? FileRead::Ok : FileRead::Failed;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
}

bool WriteAll(int fd, const std::string& text)
{
    // write may take fewer bytes than asked, so each round goes on from the first unwritten one.
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Temporary file beside the target, flushed to the disk, then renamed over
// it: the rename is the one step that replaces the old contents.
bool ReplaceFile(const std::filesystem::path& file, const std::string& text)
{
    std::error_code error;
    // The error is not looked at: without the folder, mkstemp below fails and reports it.
    std::filesystem::create_directories(file.parent_path(), error);
    // Placed in the target's folder so that the rename stays within one file system. mkstemp
    // overwrites the six X in this string with the ending it chose.
    std::string temporary = file.string() + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    // Synced before the rename; otherwise a crash could leave the target's name on contents that
    // never reached the disk.
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::string Join(const std::string& prefix, std::string_view keyPath)
{
    if (prefix.empty())
        return NormalizeKeyPath(keyPath);
    // An empty keyPath gives the prefix itself, as normalizing trims the backslash at the end.
    return NormalizeKeyPath(prefix + "\\" + std::string(keyPath));
}

} // namespace

RegistryRoot RegistryRoot::CurrentUser()
{
    std::filesystem::path base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An unset, empty or relative value is passed over in favour of HOME.
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home != nullptr ? home : "") / ".config";
    }
    return {base / "PELTAN" / "settings.reg", ""};
}

RegistryRoot RegistryRoot::LocalMachine()
{
    return {std::filesystem::path(ProgramFolder()) / "machine.reg", ""};
}

RegistryRoot RegistryRoot::ClassesRoot()
{
    // Shares the machine's file; the prefix puts its keys below Software\Classes.
    return {LocalMachine().file, "Software\\Classes"};
}

RegistryKey RegistryKey::Open(const RegistryRoot& root, std::string_view keyPath)
{
    RegistryKey key;
    std::string text;
    // A missing file counts as a failure here, unlike in Create, since there is no key in it to
    // open.
    if (ReadWholeFile(root.file, text) != FileRead::Ok)
        return key;
    key.root = root;
    key.path = Join(root.prefix, keyPath);
    key.document = RegistryDocument::Parse(text);
    key.open = key.document.HasKey(key.path);
    return key;
}

RegistryKey RegistryKey::Create(const RegistryRoot& root, std::string_view keyPath)
{
    RegistryKey key;
    std::string text;
    if (ReadWholeFile(root.file, text) == FileRead::Failed)
        return key;
    key.root = root;
    key.path = Join(root.prefix, keyPath);
    key.document = RegistryDocument::Parse(text);
    // Added to this copy only: Flush does nothing while no value is pending, so the file gains the
    // key with its first value.
    key.document.AddKey(key.path);
    key.open = true;
    key.writable = true;
    return key;
}

// The source ends up closed, not writable and with nothing pending, so its destructor does not
// write the same values again.
RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : root(std::move(other.root)), path(std::move(other.path)), document(std::move(other.document)),
      pending(std::exchange(other.pending, {})), open(std::exchange(other.open, false)),
      writable(std::exchange(other.writable, false))
{
}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept
{
    if (this != &other) {
        try {
            // Must run before the members are replaced, while root and path still say where the
            // pending values belong.
            Flush();
        } catch (...) {
            // As in the destructor: this key's unwritten changes are lost.
        }
        root = std::move(other.root);
        path = std::move(other.path);
        document = std::move(other.document);
        pending = std::exchange(other.pending, {});
        open = std::exchange(other.open, false);
        writable = std::exchange(other.writable, false);
    }
    return *this;
}

RegistryKey::~RegistryKey()
{
    try {
        Flush();
    } catch (...) {
        // A store that cannot be written loses this key's changes, as a
        // failed registry write does; the destructor must not throw.
    }
}

std::optional<std::string> RegistryKey::ReadString(std::string_view name) const
{
    const RegistryValue* value = open ? document.FindValue(path, name) : nullptr;
    // A value of the other type counts as absent; numbers are not converted to text.
    if (value == nullptr || value->type != RegistryType::String)
        return std::nullopt;
    return value->text;
}

std::optional<std::uint32_t> RegistryKey::ReadDword(std::string_view name) const
{
    const RegistryValue* value = open ? document.FindValue(path, name) : nullptr;
    if (value == nullptr || value->type != RegistryType::Dword)
        return std::nullopt;
    return value->number;
}

std::vector<std::string> RegistryKey::SubKeyNames() const
{
    return open ? document.SubKeyNames(path) : std::vector<std::string>();
}

bool RegistryKey::WriteString(std::string_view name, std::string_view text)
{
    // ParseQuoted refuses a zero byte, so the stored value would read back as missing.
    if (text.find('\0') != std::string_view::npos)
        return false;
    return Write({std::string(name), RegistryType::String, std::string(text), 0});
}

bool RegistryKey::WriteDword(std::string_view name, std::uint32_t number)
{
    return Write({std::string(name), RegistryType::Dword, {}, number});
}

bool RegistryKey::Write(RegistryValue value)
{
    if (!writable)
        return false;
    // Later reads through this key see the value at once; true means queued, not yet written to
    // the file.
    document.SetValue(path, value);
    pending.push_back(std::move(value));
    return true;
}

bool RegistryKey::Flush()
{
    if (!writable || pending.empty())
        return true;
    // Values written to other keys since this one was opened stay.
    std::string text;
    if (ReadWholeFile(root.file, text) == FileRead::Failed)
        return false;
    RegistryDocument current = RegistryDocument::Parse(text);
    current.AddKey(path);
    // Applied in the order written, so the last of two writes to one name wins.
    for (const RegistryValue& value : pending)
        current.SetValue(path, value);
    // On failure the pending values are kept, and a later Flush tries them again.
    if (!ReplaceFile(root.file, current.Serialize()))
        return false;
    pending.clear();
    return true;
}

} // namespace platform
