// The engine library's 25 exported functions: the only way into the engine.
// Every result is an int, -1 on failure with the text kept for LastError.
// No exception leaves an export.

#include "CalcObjectManager.h"
#include "DSPEngine.h"
#include "EngineErrors.h"
#include "EngineGlobals.h"
#include "FloatingPointGuard.h"
#include "ParallelLoop.h"
#include "engine/include/DorveExports.h"

#include <algorithm>
#include <memory>
#include <new>

// Every export is declared from the clients' list before it is defined, so
// a definition whose result or parameters differ from the list is a second
// C function of the same name and does not compile.
#define DORVE_DECLARE_EXPORT(name, result, parameters)                                             \
    extern "C" __attribute__((visibility("default"))) result name parameters;
DORVE_EXPORTS(DORVE_DECLARE_EXPORT)
#undef DORVE_DECLARE_EXPORT

#define DORVE_EXPORT extern "C"

namespace {

bool Running()
{
    return PublishedEngine() != nullptr;
}

// A structural call: refused while a network runs; an allocation failure
// is reported as 102 and anything else as "Fatal Error".
template <typename Work>
int Structural(Work&& work) noexcept
{
    if (Running())
        return SetErrorMessage(kErrRunning);
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return SetErrorMessage(kErrInternal);
    } catch (...) {
        return SetErrorText(kFatalErrorText);
    }
}

// The calls whose every exception is reported as "Fatal Error".
template <typename Work>
int CatchAll(Work&& work) noexcept
{
    try {
        return work();
    } catch (...) {
        return SetErrorText(kFatalErrorText);
    }
}

CalcObjectManager& Manager()
{
    return GetCalcObjectManager();
}

int RefuseNull()
{
    return SetErrorMessage(kErrBadIndex);
}

} // namespace

DORVE_EXPORT int Initialize()
{
    if (Running())
        return SetErrorMessage(kErrRunning);
    return CatchAll([] { return Manager().Initialize(); });
}

DORVE_EXPORT int SetSamplingRate(int rate)
{
    if (Running())
        return SetErrorMessage(kErrRunning);
    return CatchAll([rate] { return Manager().SetSamplingRate(rate); });
}

DORVE_EXPORT int GetCalcClassCount()
{
    return Structural([] { return Manager().Registry().GetCalcClassCount(); });
}

DORVE_EXPORT int GetCalcClassInfo(int classIndex, wchar_t* name, int* kind)
{
    return Structural([=] {
        if (name == nullptr || kind == nullptr)
            return RefuseNull();
        return Manager().Registry().GetCalcClassInfo(classIndex, name, kind);
    });
}

DORVE_EXPORT int GetPropCount(int classIndex)
{
    return Structural([=] { return Manager().Registry().GetPropCount(classIndex); });
}

DORVE_EXPORT int GetPropInfo(int classIndex, int propIndex, wchar_t* name, int* type, int* role)
{
    return Structural([=] {
        if (name == nullptr || type == nullptr || role == nullptr)
            return RefuseNull();
        return Manager().Registry().GetPropInfo(classIndex, propIndex, name, type, role);
    });
}

DORVE_EXPORT int GetClassIndexByName(const wchar_t* className, int* classIndex)
{
    return Structural([=] {
        if (className == nullptr || classIndex == nullptr)
            return RefuseNull();
        return Manager().Registry().GetClassIndexByName(className, classIndex);
    });
}

DORVE_EXPORT int GetPropIndexByName(const wchar_t* className, const wchar_t* propName,
                                    int* propIndex)
{
    return Structural([=] {
        if (className == nullptr || propName == nullptr || propIndex == nullptr)
            return RefuseNull();
        return Manager().Registry().GetPropIndexByName(className, propName, propIndex);
    });
}

DORVE_EXPORT int GetPropIndexByIndexName(int classIndex, const wchar_t* propName, int* propIndex)
{
    return Structural([=] {
        if (propName == nullptr || propIndex == nullptr)
            return RefuseNull();
        return Manager().Registry().GetPropIndexByIndexName(classIndex, propName, propIndex);
    });
}

DORVE_EXPORT int MakeCalcObject(int classIndex)
{
    return Structural([=] { return Manager().MakeCalcObject(classIndex); });
}

DORVE_EXPORT int Patch(int srcObject, int srcProp, int dstObject, int dstProp, float gain)
{
    return Structural(
        [=] { return Manager().Patch(srcObject, srcProp, dstObject, dstProp, gain); });
}

DORVE_EXPORT int PatchBase(int dstObject, int dstProp, float base)
{
    return Structural([=] { return Manager().PatchBase(dstObject, dstProp, base); });
}

DORVE_EXPORT int SetValueFloat(int object, int prop, float value)
{
    return Structural([=] { return Manager().SetValueFloat(object, prop, value); });
}

DORVE_EXPORT int SetValueInt(int object, int prop, int value)
{
    return Structural([=] { return Manager().SetValueInt(object, prop, value); });
}

DORVE_EXPORT int SetValueStr(int object, int prop, const wchar_t* value)
{
    return Structural([=] {
        if (value == nullptr)
            return RefuseNull();
        return Manager().SetValueStr(object, prop, value);
    });
}

DORVE_EXPORT int SetValueBulkFloat(int object, int prop, const float* values, int count)
{
    return Structural([=] {
        if (values == nullptr)
            return RefuseNull();
        return Manager().SetValueBulkFloat(object, prop, values, count);
    });
}

DORVE_EXPORT int AppendObject2Object(int parentObject, int childObject)
{
    return Structural([=] { return Manager().AppendObject2Object(parentObject, childObject); });
}

DORVE_EXPORT int ClearCalcObjects()
{
    return Structural([] { return Manager().ClearCalcObjects(); });
}

DORVE_EXPORT int PrepareDSP()
{
    EngineGlobals& g = Globals();
    if (Running())
        return SetErrorMessage(kErrRunning);
    ForkGovernor::StartAfresh();
    // Built in private and published only once whole: a thread that finds
    // the pointer never sees a half-built program.
    std::unique_ptr<DSPEngine> engine(new (std::nothrow) DSPEngine());
    if (engine == nullptr)
        return SetErrorText(kFatalErrorText);
    const int result = CatchAll([&g, &engine] {
        SetErrorContext(std::wstring());
        const int r = g.manager.PrepareDSP(*engine);
        SetErrorContext(std::wstring());
        return r;
    });
    if (result != 0) {
        // The text of the failing step stays for LastError; the network
        // itself is untouched, so the client can mend it and prepare again.
        g.errorContext.clear();
        g.manager.ReleaseAllDSP();
        return -1;
    }
    g.theDSPEngine.store(engine.release(), std::memory_order_release);
    return 0;
}

DORVE_EXPORT int DoSample(const float* input, float* output, int frames)
{
    DSPEngine* engine = PublishedEngine();
    if (engine == nullptr || input == nullptr || output == nullptr)
        return -1;
    const FloatingPointGuard denormalsFlushed;
    // The warm-up: what the first forking block would set up happens now,
    // before sound is due.
    if (frames == 0)
        WarmUpTeam();
    return engine->DoSample(input, output, frames, engine->TakeClickEdges());
}

DORVE_EXPORT int SetMousePos(float x, float y)
{
    DSPEngine* engine = PublishedEngine();
    return engine == nullptr ? -1 : engine->SetMousePos(x, y);
}

DORVE_EXPORT int SetButtonDown(int button)
{
    DSPEngine* engine = PublishedEngine();
    return engine == nullptr ? -1 : engine->SetButtonDown(button);
}

DORVE_EXPORT int SetButtonUp(int button)
{
    DSPEngine* engine = PublishedEngine();
    return engine == nullptr ? -1 : engine->SetButtonUp(button);
}

DORVE_EXPORT int StopDSP()
{
    return CatchAll([] {
        StopEngine();
        return 0;
    });
}

DORVE_EXPORT int LastError(wchar_t* buffer, int bufferSize)
{
    if (buffer == nullptr || bufferSize < 1)
        return 0;
    const std::wstring& text = Globals().lastErrorText;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(bufferSize) - 1);
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = L'\0';
    return 0;
}
