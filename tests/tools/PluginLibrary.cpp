#include "PluginLibrary.h"

#include <stdexcept>

namespace {

template <typename Fn>
void Bind(const platform::DynamicLibrary& library, Fn& fn, const char* name)
{
    fn = reinterpret_cast<Fn>(library.Find(name));
    if (fn == nullptr)
        throw std::runtime_error(std::string("plug-in export missing: ") + name);
}

} // namespace

PluginLibrary::PluginLibrary(const std::string& path)
{
    if (library.Open(path) != 0)
        throw std::runtime_error("cannot load " + path + ": " + library.LastLoaderError());
    Bind(library, Initialize, "Initialize");
    Bind(library, GetEffectCount, "GetEffectCount");
    Bind(library, GetEffectInfo, "GetEffectInfo");
    Bind(library, Prepare, "Prepare");
    Bind(library, Stop, "Stop");
    Bind(library, LastError, "LastError");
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
