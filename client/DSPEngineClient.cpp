#include "DSPEngineClient.h"

#include <type_traits>
#include <utility>

namespace dorve {
namespace {

// The module's one client. Each shared library that links the client keeps
// its own (the symbols are hidden), as each Windows module has its own.
DSPEngineClient* registeredClient = nullptr;

// Every export has its member of the declared type, and nothing else is in
// the table.
#define DORVE_CHECK_MEMBER(name, result, parameters)                                               \
    static_assert(std::is_same_v<decltype(EngineApi::name), exports::name>);
DORVE_EXPORTS(DORVE_CHECK_MEMBER)
#undef DORVE_CHECK_MEMBER
static_assert(sizeof(EngineApi) == exports::kCount * sizeof(void*));

// An entry of an unloaded client would be a null call.
template <typename Fn>
Fn Entry(Fn fn)
{
    if (fn == nullptr)
        throw Exception(DSPEngineClient::kNotLoadedText);
    return fn;
}

[[noreturn]] void ThrowCode(int code)
{
    throw Exception(std::to_wstring(code));
}

// Binds every entry; true when all were found.
bool BindAll(const platform::DynamicLibrary& library, EngineApi& api)
{
    bool complete = true;
#define DORVE_BIND(name, result, parameters)                                                       \
    api.name = reinterpret_cast<exports::name>(library.Find(#name));                               \
    complete = complete && api.name != nullptr;
    DORVE_EXPORTS(DORVE_BIND)
#undef DORVE_BIND
    return complete;
}

} // namespace

DSPEngineClient::DSPEngineClient(std::string name) : libraryName(std::move(name))
{
    if (registeredClient != nullptr)
        throw Exception(kSingleInstanceText);
    registeredClient = this;
}

DSPEngineClient::~DSPEngineClient()
{
    try {
        Release();
    } catch (...) {
        // A destructor has no one to report to; Release is the reporting path.
    }
    if (registeredClient == this)
        registeredClient = nullptr;
}

DSPEngineClient* DSPEngineClient::Registered()
{
    return registeredClient;
}

int DSPEngineClient::Load()
{
    if (ready)
        return Check(api.Initialize());
    api = EngineApi{};
    if (library.Open(libraryName) != 0)
        ThrowCode(platform::DynamicLibrary::kCannotLoad);
    if (!BindAll(library, api))
        ThrowCode(platform::DynamicLibrary::kEntryMissing);
    const int result = api.Initialize();
    if (result < 0) {
        const Exception failure = LastErrorException();
        api = EngineApi{};
        library.Close();
        throw failure;
    }
    ready = true;
    return result;
}

void DSPEngineClient::Release()
{
    if (!library.IsOpen())
        return;
    // Clearing after a failed stop would only be refused as running; the
    // library is released either way, and the first failure reported.
    bool failed = api.StopDSP != nullptr && api.StopDSP() < 0;
    if (!failed)
        failed = api.ClearCalcObjects != nullptr && api.ClearCalcObjects() < 0;
    const Exception failure = failed ? LastErrorException() : Exception(L"");
    api = EngineApi{};
    ready = false;
    if (library.Close() != 0 && !failed)
        ThrowCode(platform::DynamicLibrary::kCannotLoad);
    if (failed)
        throw failure;
}

int DSPEngineClient::SetSamplingRate(int rate)
{
    return Check(Entry(api.SetSamplingRate)(rate));
}

int DSPEngineClient::ClearCalcObjects()
{
    return Check(Entry(api.ClearCalcObjects)());
}

int DSPEngineClient::PrepareDSP()
{
    return Check(Entry(api.PrepareDSP)());
}

int DSPEngineClient::StopDSP()
{
    return Check(Entry(api.StopDSP)());
}

int DSPEngineClient::Check(int result) const
{
    if (result < 0)
        ThrowLastError();
    return result;
}

void DSPEngineClient::ThrowLastError() const
{
    throw LastErrorException();
}

Exception DSPEngineClient::LastErrorException() const
{
    wchar_t text[Exception::kMaxChars + 1] = {};
    Entry(api.LastError)(text, static_cast<int>(Exception::kMaxChars + 1));
    return Exception(text);
}

} // namespace dorve
