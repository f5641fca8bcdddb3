// VARNO1's six exported functions: the only way a host reaches the plug-in.
// Every result is an int, -1 on failure with the text kept for LastError;
// no exception leaves an export.

#include "EffectTable.h"
#include "PrepareRefusal.h"

#include "client/DSPEngineClient.h"
#include "plugins/EffectInterface.h"

#include <cwchar>

// Every export is declared from the hosts' list before it is defined, so a
// definition whose result or parameters differ from the list is a second C
// function of the same name and does not compile.
#define VARNO1_DECLARE_EXPORT(name, result, parameters)                                            \
    extern "C" __attribute__((visibility("default"))) result name parameters;
EFFECT_PLUGIN_EXPORTS(VARNO1_DECLARE_EXPORT)
#undef VARNO1_DECLARE_EXPORT

#define VARNO1_EXPORT extern "C"

namespace {

constexpr int kErrorChars = 99;
constexpr const wchar_t* kIndexErrorText = L"Index Error";
constexpr const wchar_t* kFatalErrorText = L"Fatal Error";

// The plug-in's one engine client, for the life of the library.
dorve::DSPEngineClient theEngineClient;

wchar_t PluginErrorText[kErrorChars + 1] = {};

int Fail(const wchar_t* text)
{
    std::wcsncpy(PluginErrorText, text, kErrorChars);
    PluginErrorText[kErrorChars] = L'\0';
    return -1;
}

bool IndexInTable(unsigned index)
{
    return index < static_cast<unsigned>(kEffectCount);
}

// The engine's refusals come as dorve::Exception; anything else (an
// allocation failure in the loader layer) must not cross into the host.
template <typename Work>
int Guarded(Work&& work) noexcept
{
    try {
        return work();
    } catch (const dorve::Exception& e) {
        return Fail(e.text);
    } catch (...) {
        return Fail(kFatalErrorText);
    }
}

BuildParams ToBuildParams(const EffectParams& p)
{
    return {.table1 = p.table1,
            .table1Frames = p.table1Frames,
            .table1Rate = p.table1Rate,
            .table2 = p.table2,
            .table2Frames = p.table2Frames,
            .table2Rate = p.table2Rate,
            .noSecondLiveInput = p.noSecondLiveInput,
            .tempo = p.tempo,
            .processingLoad = p.processingLoad,
            .samplingRate = p.samplingRate};
}

// Builds and prepares the effect's network in an empty engine. Objects an
// earlier caller left there would join the network (a second pair of sends
// writes two planes more than the host has), and a refused network would
// stay for the next caller to build on: neither survives this call.
int PrepareNetwork(const EffectDefinition& effect, const EffectParams& params)
{
    // Refused while a network runs, which then runs on untouched.
    theEngineClient.SetSamplingRate(params.samplingRate);
    theEngineClient.ClearCalcObjects();
    try {
        effect.builder(ToBuildParams(params), &theEngineClient, effect.variant);
        theEngineClient.PrepareDSP();
    } catch (...) {
        // The refusal's text is in the exception already; what the clearing
        // reports would only replace it.
        theEngineClient.api.ClearCalcObjects();
        throw;
    }
    return 0;
}

} // namespace

VARNO1_EXPORT int Initialize()
{
    return Guarded([] { return theEngineClient.Load(); });
}

VARNO1_EXPORT int GetEffectCount()
{
    return kEffectCount;
}

VARNO1_EXPORT int GetEffectInfo(unsigned index, EffectInfo* info)
{
    if (!IndexInTable(index) || info == nullptr)
        return Fail(kIndexErrorText);
    *info = kEffectTable[index].info;
    return 0;
}

VARNO1_EXPORT int Prepare(int index, const EffectParams* params)
{
    if (!IndexInTable(static_cast<unsigned>(index)))
        return Fail(kIndexErrorText);
    const EffectDefinition& effect = kEffectTable[index];
    if (const wchar_t* refusal = PrepareRefusal(effect, params))
        return Fail(refusal);
    return Guarded([&] { return PrepareNetwork(effect, *params); });
}

VARNO1_EXPORT int Stop()
{
    // Before a successful Initialize there is no engine to stop.
    if (!theEngineClient.IsLoaded())
        return 0;
    return Guarded([] {
        theEngineClient.StopDSP();
        theEngineClient.ClearCalcObjects();
        return 0;
    });
}

VARNO1_EXPORT int LastError(wchar_t* buffer, int bufferSize)
{
    if (buffer == nullptr || bufferSize <= 0)
        return 0;
    const std::size_t room = static_cast<std::size_t>(bufferSize - 1);
    const std::size_t length = std::wcslen(PluginErrorText);
    const std::size_t n = length < room ? length : room;
    std::wmemcpy(buffer, PluginErrorText, n);
    buffer[n] = L'\0';
    return 0;
}
