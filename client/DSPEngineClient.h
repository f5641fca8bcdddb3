#pragma once
// The engine client: the only way the plug-in and the host reach the engine
// library. It loads "DORVE.dll" (DORVE.so beside the program first, so every
// client in the process drives the same engine), binds the 25 exports into a
// table and turns every refusal it wraps into a dorve::Exception with the
// engine's own text.
//
// Everything here runs on the thread that calls it; the host's render
// routine alone calls DoSample through the table on the audio thread.

#include "DorveException.h"
#include "engine/include/DorveExports.h"
#include "platform/DynamicLibrary.h"

#include <string>

namespace dorve {

// The engine's entry points, in the order the clients list them.
struct EngineApi {
    exports::Initialize Initialize;
    exports::SetSamplingRate SetSamplingRate;
    exports::GetCalcClassCount GetCalcClassCount;
    exports::GetCalcClassInfo GetCalcClassInfo;
    exports::GetPropCount GetPropCount;
    exports::GetPropInfo GetPropInfo;
    exports::MakeCalcObject MakeCalcObject;
    exports::Patch Patch;
    exports::PatchBase PatchBase;
    exports::SetValueFloat SetValueFloat;
    exports::SetValueInt SetValueInt;
    exports::SetValueStr SetValueStr;
    exports::AppendObject2Object AppendObject2Object;
    exports::SetValueBulkFloat SetValueBulkFloat;
    exports::ClearCalcObjects ClearCalcObjects;
    exports::LastError LastError;
    exports::PrepareDSP PrepareDSP;
    exports::DoSample DoSample;
    exports::SetMousePos SetMousePos;
    exports::SetButtonDown SetButtonDown;
    exports::SetButtonUp SetButtonUp;
    exports::StopDSP StopDSP;
    exports::GetClassIndexByName GetClassIndexByName;
    exports::GetPropIndexByName GetPropIndexByName;
    exports::GetPropIndexByIndexName GetPropIndexByIndexName;
};

class DSPEngineClient {
public:
    static constexpr const wchar_t* kSingleInstanceText = L"DSPEngine must be single instance.";
    static constexpr const wchar_t* kNotLoadedText = L"DORVEがロードされていません";

    // Registers this client as the module's one client; throws
    // kSingleInstanceText when the module has one already. `libraryName`
    // is the engine library's file name ("X.dll" opens "X.so").
    explicit DSPEngineClient(std::string libraryName = "DORVE.dll");
    // Stops and clears the engine and releases the library as Release
    // does, but swallows its failures: a destructor never throws.
    ~DSPEngineClient();
    DSPEngineClient(const DSPEngineClient&) = delete;
    DSPEngineClient& operator=(const DSPEngineClient&) = delete;

    // This module's registered client, or null.
    static DSPEngineClient* Registered();

    // Loads the library, binds the table and calls the engine's Initialize
    // (which empties the one shared engine); returns its result. Throws the
    // loader's decimal code (126: no library, 127: an export is missing,
    // the library then stays loaded) or the engine's text (the library is
    // then released). A client that is loaded already keeps its library and
    // table and calls the engine's Initialize again: when the engine
    // refuses (a network runs), the client stays loaded and the network
    // runs on.
    int Load();
    // Stops and clears the engine (each only where its export was found)
    // and releases the library; throws the first failure, after finishing
    // the release. Nothing happens when nothing is loaded.
    void Release();
    bool IsLoaded() const { return library.IsOpen(); }

    // Throwing wrappers: the engine's result, or its text as an exception
    // (kNotLoadedText before a successful Load).
    int SetSamplingRate(int rate);
    int ClearCalcObjects();
    int PrepareDSP();
    int StopDSP();

    // `result` when it is 0 or more; otherwise throws the engine's text.
    int Check(int result) const;
    [[noreturn]] void ThrowLastError() const;

    // The bound entry points; null where nothing is bound. The host calls
    // DoSample and the mouse exports through it without a wrapper.
    EngineApi api{};

private:
    Exception LastErrorException() const;

    platform::DynamicLibrary library;
    std::string libraryName;
    // Every entry is bound and the engine initialised once.
    bool ready = false;
};

} // namespace dorve
