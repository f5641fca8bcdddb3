/*
 * Turns a plug-in folder into two lists, the loaded plug-ins and the effects they offer.
 * ScanEffectFolder starts ScanFolder on the top folder; that calls itself for sub-folders and
 * hands plug-in files to AddPlugin, which uses the functions of EffectPlugin.h. A failing plug-in
 * or folder becomes a message and the scan continues, while running out of memory ends it. Effects
 * point at their plug-in's record without owning it, so the catalog keeps both lists for its whole
 * life.
 */
#include "EffectCatalog.h"

#include "platform/WideText.h"
#include "resources/HostStrings.h"

#include <algorithm>
#include <filesystem>
#include <new>

namespace {

namespace fs = std::filesystem;

char Upper(char c)
{
    // Only ASCII letters change; the bytes of a multi-byte UTF-8 character pass through as they
    // are.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCase(std::string text)
{
    std::ranges::transform(text, text.begin(), Upper);
    return text;
}

bool IsPluginName(const std::string& name)
{
    const std::string upper = UpperCase(name);
    // The length test comes first because size() - 3 would wrap round for a shorter name.
    // "Echo.So" matches, "echo.so.1" does not.
    return upper.size() >= 3 && upper.compare(upper.size() - 3, 3, ".SO") == 0;
}

struct FolderItem {
    std::string name;
    bool isFile;
    bool isFolder;
};

// The folder's entries sorted by name without case (the order an NTFS
// listing gives), so the effect list does not change from start to start.
bool ListFolder(const std::string& folder, std::vector<FolderItem>& items)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return false;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        // An entry whose kind cannot be read counts as neither file nor folder, so the scan skips
        // it instead of failing.
        std::error_code kindError;
        items.push_back({it->path().filename().string(), it->is_regular_file(kindError),
                         it->is_directory(kindError)});
    }
    // A failed increment makes the iterator equal to the end, so the loop stops as if finished;
    // only this test tells the two apart.
    if (error)
        return false;
    std::ranges::sort(items, [](const FolderItem& a, const FolderItem& b) {
        const std::string upperA = UpperCase(a.name);
        const std::string upperB = UpperCase(b.name);
        // Names equal but for case fall back to a byte comparison: "Echo.so" comes before
        // "echo.so", whatever order the system lists them in.
        return upperA != upperB ? upperA < upperB : a.name < b.name;
    });
    return true;
}

ScanMessage HostMessage(int id, const std::string& file)
{
    return {LoadHostString(id), file};
}

} // namespace

std::string EffectFolder(const std::string& programFolder)
{
    return programFolder + "EFFECT/";
}

EffectCatalog::~EffectCatalog()
{
    for (const std::unique_ptr<EffectPlugin>& plugin : loadedPlugins)
        UnloadEffectPlugin(*plugin);
    for (const std::unique_ptr<EffectEntry>& entry : effectEntries)
        FreeEffectEntry(*entry);
}

bool EffectCatalog::ScanEffectFolder(const std::string& programFolder,
                                     std::vector<ScanMessage>& messages)
{
    try {
        ScanFolder(programFolder, "", messages);
        return true;
    } catch (const std::bad_alloc&) {
        messages.push_back(HostMessage(kIdsOutOfMemory, EffectFolder(programFolder)));
        return false;
    }
}

void EffectCatalog::ScanFolder(const std::string& programFolder, const std::string& subFolder,
                               std::vector<ScanMessage>& messages)
{
    const std::string folder = EffectFolder(programFolder)
                               + (subFolder.empty() ? "" : subFolder + "/");
    std::vector<FolderItem> items;
    if (!ListFolder(folder, items)) {
        messages.push_back(HostMessage(kIdsDllLoadFailed, folder));
        return;
    }
    // Recursion stops at one level, since only the call with an empty `subFolder` goes into
    // folders.
    for (const FolderItem& item : items) {
        if (item.isFile && IsPluginName(item.name))
            AddPlugin(folder + item.name, folder, subFolder, messages);
        else if (item.isFolder && subFolder.empty())
            ScanFolder(programFolder, item.name, messages);
        // Anything else: files of other names and folders inside sub-folders.
    }
}

void EffectCatalog::AddPlugin(const std::string& path, const std::string& folder,
                              const std::string& subFolder, std::vector<ScanMessage>& messages)
{
    auto plugin = std::make_unique<EffectPlugin>();
    // Entries gather here and reach the catalog only once the whole plug-in has been read: if the
    // third effect fails, the first two are dropped too.
    std::vector<std::unique_ptr<EffectEntry>> entries;
    try {
        LoadEffectPlugin(path, *plugin);
        for (int index = 0; index < plugin->effectCount; ++index) {
            auto entry = std::make_unique<EffectEntry>();
            ReadEffectInfo(index, *entry, folder, *plugin);
            const std::string name = platform::ToUtf8(GetEffectName(*entry));
            entry->displayName = subFolder.empty() ? name : subFolder + "/" + name;
            entries.push_back(std::move(entry));
        }
    } catch (const HostError& error) {
        messages.push_back(
            {HostStringWithReason(error.id, platform::FromUtf8(error.reason)), path});
        UnloadEffectPlugin(*plugin);
        return;
    } catch (const Effect_Wrapper::EffectException& error) {
        messages.push_back(error.text[0] != L'\0' ? ScanMessage{error.text, path}
                                                  : HostMessage(kIdsUnknownError, path));
        UnloadEffectPlugin(*plugin);
        return;
    }
    // Moving the pointer leaves the record at its address, so the `plugin` pointers already stored
    // in the entries stay valid.
    loadedPlugins.push_back(std::move(plugin));
    for (std::unique_ptr<EffectEntry>& entry : entries)
        effectEntries.push_back(std::move(entry));
}
