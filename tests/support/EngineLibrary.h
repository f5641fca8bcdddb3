#pragma once
// Loads the engine library the way its clients do and binds its 25
// exports, so tests drive the engine only through its C interface.

#include "engine/include/DorveExports.h"
#include "platform/DynamicLibrary.h"

#include <string>

// One pointer per export, named and typed as the exports' declaration says.
struct EngineApi {
#define DORVE_API_ENTRY(name, result, parameters) dorve::exports::name name = nullptr;
    DORVE_EXPORTS(DORVE_API_ENTRY)
#undef DORVE_API_ENTRY
};

class EngineLibrary {
public:
    // Opens "DORVE.so" beside the test program; with a different path the
    // loader gives a separate instance with fresh state.
    explicit EngineLibrary(const std::string& path = "DORVE.so");

    const EngineApi& Api() const { return api; }
    const EngineApi* operator->() const { return &api; }
    // The engine's current last-error text.
    std::wstring LastErrorText() const;

private:
    platform::DynamicLibrary library;
    EngineApi api;
};

// The library shared by every test of one program; each test initialises it.
EngineLibrary& SharedEngine();
