/*
 * Construction opens the plug-in, then fills the inherited entry points from it, and throws if
 * either step fails.
 */
#include "PluginLibrary.h"

#include "plugins/EffectPluginBinding.h"
#include "support/LibraryBinding.h"

#include <stdexcept>
#include <string>

PluginLibrary::PluginLibrary(const std::string& path)
{
    OpenOrThrow(library, path);
    if (const char* missing = effect_plugin::BindEntries(library, *this))
        throw std::runtime_error(std::string("export missing: ") + missing);
}

std::string PluginLibrary::DefaultPath()
{
    return platform::ProgramFolder() + "EFFECT/VARNO1.so";
}

std::wstring PluginLibrary::LastErrorText() const
{
    wchar_t buffer[256] = {};
    // The count is one short of the zeroed 256, leaving a final terminator.
    LastError(buffer, 255);
    return buffer;
}
