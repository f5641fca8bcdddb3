#pragma once
// Binding an effect plug-in's six exports by their names, for the host and
// the test tools alike, from the one list of the exports.

#include "platform/DynamicLibrary.h"
#include "plugins/EffectInterface.h"

namespace effect_plugin {

// Looks every entry up in `library`, also past a missing one, so that a
// host unloading an incomplete plug-in still reaches the Stop it has.
// Returns the name of the first entry missing, or null when all six were
// found.
inline const char* BindEntries(const platform::DynamicLibrary& library, Entries& entries)
{
    const char* missing = nullptr;
#define EFFECT_PLUGIN_BIND(name, result, parameters)                                               \
    entries.name = reinterpret_cast<exports::name>(library.Find(#name));                           \
    if (entries.name == nullptr && missing == nullptr)                                             \
        missing = #name;
    EFFECT_PLUGIN_EXPORTS(EFFECT_PLUGIN_BIND)
#undef EFFECT_PLUGIN_BIND
    return missing;
}

} // namespace effect_plugin
