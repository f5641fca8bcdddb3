#include "EngineLibrary.h"

#include <stdexcept>

namespace {

template <typename Pointer>
void Bind(const platform::DynamicLibrary& library, Pointer& fn, const char* name)
{
    fn = reinterpret_cast<Pointer>(library.Find(name));
    if (fn == nullptr)
        throw std::runtime_error(std::string("engine export missing: ") + name);
}

} // namespace

EngineLibrary::EngineLibrary(const std::string& path)
{
    if (library.Open(path) != 0)
        throw std::runtime_error("cannot load " + path + ": " + library.LastLoaderError());
#define DORVE_BIND_EXPORT(name, result, parameters) Bind(library, api.name, #name);
    DORVE_EXPORTS(DORVE_BIND_EXPORT)
#undef DORVE_BIND_EXPORT
}

std::wstring EngineLibrary::LastErrorText() const
{
    wchar_t buffer[256] = {};
    api.LastError(buffer, 256);
    return buffer;
}

EngineLibrary& SharedEngine()
{
    static EngineLibrary engine;
    return engine;
}
