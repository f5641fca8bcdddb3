#pragma once
// Finding the effect plug-ins: every file whose name ends in ".so" (without
// case) in "EFFECT/" beside the program and in its direct sub-folders, in
// name order, each loaded, initialised and asked for its effects. The
// catalog owns the loaded plug-ins and the listed effects; the main dialog
// fills its effect list from Entries() (item text: the entry's display
// name). At its end every plug-in is stopped and unloaded in load order,
// then the entries are freed. User-interface thread only.
//
// A plug-in that cannot be loaded, lacks one of its six functions, or whose
// Initialize, GetEffectCount or GetEffectInfo fails is reported and left
// out; the others still load. A folder that cannot be listed is reported
// and the scan goes on.

#include "EffectPlugin.h"

#include <memory>
#include <string>
#include <vector>

struct ScanMessage {
    std::wstring text; // what to show: a host message or the plug-in's text
    std::string file;  // the plug-in or folder it is about
};

// The folder the plug-ins are looked for in: "EFFECT/" in `programFolder`
// (which ends with '/').
std::string EffectFolder(const std::string& programFolder);

class EffectCatalog {
public:
    EffectCatalog() = default;
    ~EffectCatalog();
    EffectCatalog(const EffectCatalog&) = delete;
    EffectCatalog& operator=(const EffectCatalog&) = delete;

    // Scans `programFolder` (which ends with '/'), adding what it finds;
    // every message to show goes to `messages` in the order met. False only
    // when memory ran out (message 3000): the program then closes.
    bool ScanEffectFolder(const std::string& programFolder, std::vector<ScanMessage>& messages);

    const std::vector<std::unique_ptr<EffectEntry>>& Entries() const { return effectEntries; }
    std::size_t PluginCount() const { return loadedPlugins.size(); }

private:
    void ScanFolder(const std::string& programFolder, const std::string& subFolder,
                    std::vector<ScanMessage>& messages);
    void AddPlugin(const std::string& path, const std::string& folder, const std::string& subFolder,
                   std::vector<ScanMessage>& messages);

    std::vector<std::unique_ptr<EffectPlugin>> loadedPlugins;
    std::vector<std::unique_ptr<EffectEntry>> effectEntries;
};
