#pragma once
// The host's records of the effect plug-ins: one loaded library with its six
// entry points, one listed effect, and the error a failing plug-in call
// throws. Everything here runs on the user-interface thread; Prepare and
// Stop only while no audio device runs.

#include "platform/DynamicLibrary.h"
#include "plugins/EffectInterface.h"

#include <functional>
#include <memory>
#include <string>

// The six entry points come first, each named as its export.
struct EffectPlugin : effect_plugin::Entries {
    platform::DynamicLibrary module;
    int effectCount = -1;
};

// An effect's picture as the window layer holds it; the host's core only
// keeps it and drops it.
class EffectPicture {
public:
    virtual ~EffectPicture() = default;
};

// Loads the picture file at a path; null when it cannot.
using PictureLoader = std::function<std::unique_ptr<EffectPicture>(const std::string& path)>;

struct EffectEntry {
    EffectPlugin* plugin = nullptr; // not owned
    int effectIndex = -1;
    EffectInfo info{};
    std::string folder;      // absolute folder of the plug-in, ending with '/'
    std::string displayName; // the list's text: "sub/name" for a sub-folder's plug-in
    std::unique_ptr<EffectPicture> picture;
    bool prepared = false;
};

namespace Effect_Wrapper {

// A plug-in call that failed, with the plug-in's own text (may be empty).
struct EffectException {
    wchar_t text[256];
};

} // namespace Effect_Wrapper

// A failure of the host's own, shown as the message of a string id, with
// the platform's reason when it gave one (the loader's text, UTF-8).
struct HostError {
    int id;
    std::string reason;
};

// Loads the library at `path` and binds its six functions, then calls its
// Initialize and GetEffectCount. Throws HostError 999 (cannot load) or 1001 (a
// function is missing), each with the loader's reason, or the plug-in's text. The library stays in
// `plugin` either way, to be unloaded by UnloadEffectPlugin.
void LoadEffectPlugin(const std::string& path, EffectPlugin& plugin);
// Fills the entry's info from the plug-in; throws the plug-in's text.
void ReadEffectInfo(int index, EffectEntry& entry, const std::string& folder, EffectPlugin& plugin);
const wchar_t* GetEffectName(const EffectEntry& entry);
// Has the plug-in build and prepare the effect, then loads its picture (if
// it names one) from the plug-in's folder. Throws the plug-in's text, or
// HostError 1000 when the picture cannot be loaded.
void PrepareEffect(EffectEntry& entry, const EffectParams& params, const PictureLoader& loader);
void StopEffect(EffectEntry& entry);
// Stops a plug-in whose Stop was bound and releases its library.
void UnloadEffectPlugin(EffectPlugin& plugin);
void FreeEffectEntry(EffectEntry& entry);
