/*
 * Opens the library, then binds each name in DORVE_EXPORTS to the EngineApi member of that name.
 */
#include "EngineLibrary.h"

#include "LibraryBinding.h"

EngineLibrary::EngineLibrary(const std::string& path)
{
    OpenOrThrow(library, path);
#define DORVE_BIND_EXPORT(name, result, parameters) BindOrThrow(library, api.name, #name);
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
    // Loaded on the first call and shared from then on.
    static EngineLibrary engine;
    return engine;
}
