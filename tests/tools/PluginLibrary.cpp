#include "PluginLibrary.h"

#include "support/LibraryBinding.h"

PluginLibrary::PluginLibrary(const std::string& path)
{
    OpenOrThrow(library, path);
    BindOrThrow(library, Initialize, "Initialize");
    BindOrThrow(library, GetEffectCount, "GetEffectCount");
    BindOrThrow(library, GetEffectInfo, "GetEffectInfo");
    BindOrThrow(library, Prepare, "Prepare");
    BindOrThrow(library, Stop, "Stop");
    BindOrThrow(library, LastError, "LastError");
}

std::string PluginLibrary::DefaultPath()
{
    return platform::ProgramFolder() + "EFFECT/VARNO1.so";
}

std::wstring PluginLibrary::LastErrorText() const
{
    wchar_t buffer[256] = {};
    LastError(buffer, 255);
    return buffer;
}
