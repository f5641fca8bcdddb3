#pragma once
// An effect plug-in loaded the way the host loads one: by its path, with
// its six exports bound by name.

#include "platform/DynamicLibrary.h"
#include "plugins/EffectInterface.h"

#include <string>

class PluginLibrary {
public:
    // Throws std::runtime_error when the file cannot be loaded or lacks an
    // export.
    explicit PluginLibrary(const std::string& path = DefaultPath());

    // build/bin/EFFECT/VARNO1.so, beside the running program.
    static std::string DefaultPath();

    PluginInitializeFn Initialize = nullptr;
    PluginGetEffectCountFn GetEffectCount = nullptr;
    PluginGetEffectInfoFn GetEffectInfo = nullptr;
    PluginPrepareFn Prepare = nullptr;
    PluginStopFn Stop = nullptr;
    PluginLastErrorFn LastError = nullptr;

    // The plug-in's text, fetched as the host does (255 characters).
    std::wstring LastErrorText() const;

private:
    platform::DynamicLibrary library;
};
