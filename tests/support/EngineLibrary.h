#pragma once
// Loads the engine library the way its clients do and binds its 25
// exports, so tests drive the engine only through its C interface.

#include "platform/DynamicLibrary.h"

#include <string>

struct EngineApi {
    int (*Initialize)();
    int (*SetSamplingRate)(int);
    int (*GetCalcClassCount)();
    int (*GetCalcClassInfo)(int, wchar_t*, int*);
    int (*GetPropCount)(int);
    int (*GetPropInfo)(int, int, wchar_t*, int*, int*);
    int (*GetClassIndexByName)(const wchar_t*, int*);
    int (*GetPropIndexByName)(const wchar_t*, const wchar_t*, int*);
    int (*GetPropIndexByIndexName)(int, const wchar_t*, int*);
    int (*MakeCalcObject)(int);
    int (*Patch)(int, int, int, int, float);
    int (*PatchBase)(int, int, float);
    int (*SetValueFloat)(int, int, float);
    int (*SetValueInt)(int, int, int);
    int (*SetValueStr)(int, int, const wchar_t*);
    int (*SetValueBulkFloat)(int, int, const float*, int);
    int (*AppendObject2Object)(int, int);
    int (*ClearCalcObjects)();
    int (*PrepareDSP)();
    int (*DoSample)(const float*, float*, int);
    int (*SetMousePos)(float, float);
    int (*SetButtonDown)(int);
    int (*SetButtonUp)(int);
    int (*StopDSP)();
    int (*LastError)(wchar_t*, int);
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
    EngineApi api{};
};

// The library shared by every test of one program; each test initialises it.
EngineLibrary& SharedEngine();
