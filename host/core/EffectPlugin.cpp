/*
 * Carries one plug-in through its life: load and bind, describe its effects, prepare and stop
 * them, unload. A negative result from a plug-in call becomes an exception holding the plug-in's
 * own text, while the host's own failures throw HostError. LoadEffectPlugin has to succeed before
 * the other calls go through the bound entry points.
 */
#include "EffectPlugin.h"

#include "platform/WideText.h"
#include "plugins/EffectPluginBinding.h"
#include "resources/HostStrings.h"

#include <iterator>

namespace {

[[noreturn]] void ThrowPluginError(const EffectPlugin& plugin)
{
    Effect_Wrapper::EffectException error{};
    error.text[0] = L'\0';
    plugin.LastError(error.text, static_cast<int>(std::size(error.text)) - 1);
    error.text[std::size(error.text) - 1] = L'\0'; // whatever the plug-in wrote
    throw error;
}

// The plug-in fills fixed arrays; a text it left without its terminator
// ends at the array's last character.
template <std::size_t N>
void Terminate(wchar_t (&text)[N])
{
    text[N - 1] = L'\0';
}

} // namespace

void LoadEffectPlugin(const std::string& path, EffectPlugin& plugin)
{
    if (plugin.module.Open(path) != 0)
        throw HostError{kIdsUnknownError, plugin.module.LastLoaderError()};
    // BindEntries returns null on success; anything else means a function is missing.
    if (effect_plugin::BindEntries(plugin.module, plugin) != nullptr)
        throw HostError{kIdsDllLoadFailed, plugin.module.LastLoaderError()};
    if (plugin.Initialize() < 0)
        ThrowPluginError(plugin);
    plugin.effectCount = plugin.GetEffectCount();
    if (plugin.effectCount < 0)
        ThrowPluginError(plugin);
}

void ReadEffectInfo(int index, EffectEntry& entry, const std::string& folder, EffectPlugin& plugin)
{
    entry.effectIndex = index;
    entry.plugin = &plugin;
    entry.folder = folder;
    if (plugin.GetEffectInfo(static_cast<unsigned>(index), &entry.info) < 0)
        ThrowPluginError(plugin);
    // Done before any reader sees the texts, as GetEffectName and PrepareEffect read them up to
    // the terminator.
    Terminate(entry.info.name);
    Terminate(entry.info.picture);
    Terminate(entry.info.description);
}

const wchar_t* GetEffectName(const EffectEntry& entry)
{
    return entry.info.name;
}

void PrepareEffect(EffectEntry& entry, const EffectParams& params, const PictureLoader& loader)
{
    if (entry.plugin->Prepare(entry.effectIndex, &params) < 0)
        ThrowPluginError(*entry.plugin);
    entry.picture.reset();
    if (entry.info.picture[0] != L'\0') {
        entry.picture = loader(entry.folder + platform::ToUtf8(entry.info.picture));
        if (!entry.picture)
            throw HostError{kIdsPictureNotLoaded, {}};
    }
    // Reached only when both the plug-in and any picture it names are ready.
    entry.prepared = true;
}

void StopEffect(EffectEntry& entry)
{
    entry.plugin->Stop();
    entry.picture.reset();
    entry.prepared = false;
}

void UnloadEffectPlugin(EffectPlugin& plugin)
{
    // Makes a repeated call, or one after a failed open, do nothing.
    if (!plugin.module.IsOpen())
        return;
    // Stop is still null when binding failed before reaching it.
    if (plugin.Stop != nullptr)
        plugin.Stop();
    // Comes after Stop, whose code lives in the library released here; the fresh record also
    // clears the entry points and sets the count back to -1.
    plugin = EffectPlugin();
}

void FreeEffectEntry(EffectEntry& entry)
{
    entry.picture.reset();
    entry.folder.clear();
}
