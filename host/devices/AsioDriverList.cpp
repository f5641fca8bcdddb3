/*
 * Keeps the list of installed ASIO drivers and at most one open driver. ReadRegistry fills the
 * entries, and a driver is then chosen by position or by name. OpenDriver creates the instance and
 * publishes it in `currentDriver`, from which AsioCurrentDriver serves its callers; ReleaseCurrent
 * withdraws that pointer before destroying the instance. The free functions manage a single shared
 * list, which AsioLoadDriver creates on demand.
 */
#include "AsioDriverList.h"

#include "platform/RegistryKey.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string_view>

namespace {

// Null until EnsureAsioDriverList succeeds. Pointers obtained from TheAsioDriverList end with
// DeleteAsioDriverList.
std::unique_ptr<AsioDriverList> theList;
// The list's current driver as the driver's thread reads it; written by
// the list only, while no driver runs.
std::atomic<platform::asio::IAsioDriver*> currentDriver{nullptr};

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The longest prefix of at most `bytes` bytes that ends on a UTF-8
// character boundary.
std::size_t WholeCharacters(const std::string& text, std::size_t bytes)
{
    if (bytes >= text.size())
        return text.size();
    // `text[bytes]` is the first byte to be cut off; if it is a continuation byte (10xxxxxx), the
    // cut would split a character. With a two-byte character at 27 and 28, a limit of 28 drops to
    // 27.
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    return bytes;
}

// A text value read into a buffer of `bufferBytes`, as the registry reads
// it: missing when it does not fit with its terminator.
std::optional<std::string> ReadText(const platform::RegistryKey& key, std::string_view name,
                                    std::size_t bufferBytes)
{
    std::optional<std::string> text = key.ReadString(name);
    if (text && text->size() + 1 > bufferBytes)
        return std::nullopt;
    return text;
}

// The driver file registered for a class id text, or "" when the class is
// not registered or its file does not exist.
std::string DriverFileOf(const std::string& classIdText)
{
    const std::string wanted = Lower(classIdText);
    const platform::RegistryKey classes = platform::RegistryKey::Open(
        platform::asio::ClassesScope(), "clsid");
    if (!classes.IsOpen())
        return "";
    for (const std::string& name : classes.SubKeyNames()) {
        // An overlong name ends the whole search, so a match further on is not found.
        if (name.size() + 1 > 512)
            return "";
        if (Lower(name) != wanted)
            continue;
        const platform::RegistryKey server = platform::RegistryKey::Open(
            platform::asio::ClassesScope(), "clsid\\" + name + "\\InprocServer32");
        const std::optional<std::string> file = ReadText(server, "", 512);
        std::error_code error;
        // The error-code form of exists does not throw; a failed check counts as no file. The
        // resolved path serves only this test: the text is returned as registered.
        if (file && std::filesystem::exists(platform::asio::ResolveDriverFile(*file), error))
            return *file;
        return "";
    }
    return "";
}

std::wstring Widened(const std::string& text, std::size_t maxChars)
{
    std::wstring wide;
    // Widens byte by byte without decoding UTF-8, which is enough for a class id's ASCII text.
    for (std::size_t i = 0; i < text.size() && wide.size() < maxChars; ++i)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    return wide;
}

} // namespace

// Appends without clearing, so a second call on the same list would enter the drivers twice.
void AsioDriverList::ReadRegistry()
{
    const platform::RegistryRoot machine = platform::asio::MachineScope();
    const platform::RegistryKey asioKey = platform::RegistryKey::Open(machine, "software\\asio");
    if (!asioKey.IsOpen())
        return;
    for (const std::string& keyName : asioKey.SubKeyNames()) {
        // A name that does not fit the enumeration's buffer ends it.
        if (keyName.size() + 1 > 128)
            break;
        const platform::RegistryKey driverKey = platform::RegistryKey::Open(
            machine, "software\\asio\\" + keyName);
        const std::optional<std::string> classIdText = ReadText(driverKey, "clsid", 256);
        if (!classIdText)
            continue;
        std::string file = DriverFileOf(*classIdText);
        if (file.empty())
            continue;
        AsioDriverEntry entry;
        // The count before the push is the index the entry will get, so skipped keys leave no gaps
        // in the positions.
        entry.position = GetCount();
        platform::asio::ParseClassId(Widened(*classIdText, 100), &entry.classId);
        entry.driverFile = std::move(file);
        entry.name = ReadText(driverKey, "description", 256).value_or(keyName);
        entry.name.resize(WholeCharacters(entry.name, 127));
        entries.push_back(std::move(entry));
    }
}

int AsioDriverList::GetName(int position, char* buffer) const
{
    if (buffer == nullptr)
        return kAsioNoBuffer;
    if (position < 0 || position >= GetCount())
        return kAsioNoEntry;
    const std::string& name = entries[static_cast<std::size_t>(position)].name;
    if (name.size() < kAsioNameBytes) {
        std::memcpy(buffer, name.c_str(), name.size() + 1);
    } else {
        // At most 28 bytes of the name, three dots and the terminator make 32 bytes.
        const std::size_t n = WholeCharacters(name, 28);
        std::memcpy(buffer, name.data(), n);
        std::memcpy(buffer + n, "...", 4);
    }
    return 0;
}

int AsioDriverList::GetNames(char (*names)[kAsioNameBytes], int max) const
{
    const int n = std::min(GetCount(), max);
    for (int i = 0; i < n; ++i)
        GetName(i, names[i]);
    return std::max(n, 0);
}

int AsioDriverList::OpenDriver(int position)
{
    if (position < 0 || position >= GetCount())
        return kAsioNoEntry;
    if (position == currentPosition)
        return kAsioDriverExists;
    // The old driver goes before the new one is created, so a failed creation leaves no driver
    // open rather than the old one.
    ReleaseCurrent();
    const int result = platform::asio::CreateDriverInstance(
        entries[static_cast<std::size_t>(position)].classId, &current);
    if (current) {
        currentPosition = position;
        currentDriver.store(current->Driver(), std::memory_order_relaxed);
    }
    return result;
}

int AsioDriverList::CloseDriver(int position)
{
    // The test for 0 matters because `currentPosition` is -1 when no driver is open, and a
    // position of -1 would match it.
    if (position >= 0 && position == currentPosition)
        ReleaseCurrent();
    return 0;
}

// Compares with the text GetName yields, so a long name must be passed in its shortened form with
// the dots. The first match wins.
bool AsioDriverList::SelectDriver(const char* name)
{
    int position = -1;
    char candidate[kAsioNameBytes];
    for (int i = 0; i < GetCount() && position < 0; ++i) {
        if (GetName(i, candidate) == 0 && std::strcmp(candidate, name) == 0)
            position = i;
    }
    if (position < 0)
        return false;
    char previous[kAsioNameBytes];
    const bool hadCurrent = GetCurrentName(previous);
    // Without this, selecting the driver that is already open would end in OpenDriver's
    // kAsioDriverExists instead of a fresh instance.
    ReleaseCurrent();
    if (OpenDriver(position) == 0)
        return true;
    // Tries to bring the previous driver back, yet the result stays false because the requested
    // one did not open. When the failed open left no instance, the nested call finds no current
    // driver and does not recurse further.
    if (hadCurrent && std::strcmp(previous, name) != 0)
        SelectDriver(previous);
    return false;
}

void AsioDriverList::ReleaseCurrent()
{
    // Cleared before the driver goes, so no host-layer call can reach it.
    currentDriver.store(nullptr, std::memory_order_relaxed);
    current.reset();
    currentPosition = -1;
}

bool AsioDriverList::GetCurrentName(char* buffer) const
{
    if (currentPosition >= 0 && GetName(currentPosition, buffer) == 0)
        return true;
    if (buffer != nullptr)
        buffer[0] = '\0';
    return false;
}

bool EnsureAsioDriverList()
{
    if (theList)
        return true;
    try {
        auto list = std::make_unique<AsioDriverList>();
        list->ReadRegistry();
        // Published only once it is filled: if memory runs out earlier, `theList` stays null and a
        // later call starts again.
        theList = std::move(list);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void DeleteAsioDriverList()
{
    theList.reset();
}

AsioDriverList* TheAsioDriverList()
{
    return theList.get();
}

platform::asio::IAsioDriver* AsioCurrentDriver()
{
    return currentDriver.load(std::memory_order_relaxed);
}

// Tries the entries from `start` on until one opens; a null `name` accepts any. With three
// drivers, `start` 1 and no name, it tries 1 and then 2. An empty list fails even for `start` 0.
bool AsioLoadDriver(const char* name, int start)
{
    if (!EnsureAsioDriverList() || start < 0 || start >= theList->GetCount())
        return false;
    const int count = theList->GetCount();
    std::unique_ptr<char[][kAsioNameBytes]> names(new (std::nothrow) char[count][kAsioNameBytes]);
    if (!names)
        return false;
    theList->GetNames(names.get(), count);
    for (int i = start; i < count; ++i) {
        if ((name == nullptr || std::strcmp(name, names[i]) == 0)
            && theList->SelectDriver(names[i]))
            return true;
    }
    return false;
}
