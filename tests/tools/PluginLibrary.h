#pragma once
// An effect plug-in loaded the way the host loads one: by its path, with
// its six exports bound by name.

#include "platform/DynamicLibrary.h"
#include "plugins/EffectInterface.h"

#include <string>

// The six entry points are the inherited members, each named as its export.
class PluginLibrary : public effect_plugin::Entries {
public:
    // Throws std::runtime_error when the file cannot be loaded or lacks an
    // export.
    explicit PluginLibrary(const std::string& path = DefaultPath());

    // build/bin/EFFECT/VARNO1.so, beside the running program.
    static std::string DefaultPath();

    // The plug-in's text, fetched as the host does (255 characters).
    std::wstring LastErrorText() const;

private:
    platform::DynamicLibrary library;
};
