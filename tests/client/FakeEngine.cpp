// A stand-in for the engine library with the faults a client must survive:
// built once without one export (FAKE_WITHOUT_EXPORT) and once with an
// Initialize that fails with a text longer than a client keeps
// (FAKE_INIT_FAILS). It counts the calls the client makes.

#include <cwchar>
#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int initializeCalls = 0;
int stopCalls = 0;
int clearCalls = 0;

} // namespace

// The calls made so far: Initialize, StopDSP and ClearCalcObjects.
FAKE_EXPORT void FakeEngineCalls(int* initialize, int* stop, int* clear)
{
    *initialize = initializeCalls;
    *stop = stopCalls;
    *clear = clearCalls;
}

FAKE_EXPORT int Initialize()
{
    ++initializeCalls;
#ifdef FAKE_INIT_FAILS
    return -1;
#else
    return 0;
#endif
}

FAKE_EXPORT int LastError(wchar_t* buffer, int bufferSize)
{
    // 300 characters: the digits 0-9 over and over.
    std::wstring text;
    for (int i = 0; i < 300; ++i)
        text += static_cast<wchar_t>(L'0' + i % 10);
    const int n = bufferSize - 1 < 300 ? bufferSize - 1 : 300;
    std::wmemcpy(buffer, text.c_str(), static_cast<std::size_t>(n));
    buffer[n] = L'\0';
    return 0;
}

FAKE_EXPORT int StopDSP()
{
    ++stopCalls;
    return 0;
}

FAKE_EXPORT int ClearCalcObjects()
{
    ++clearCalls;
    return 0;
}

FAKE_EXPORT int SetSamplingRate(int)
{
    return 0;
}
FAKE_EXPORT int GetCalcClassCount()
{
    return 0;
}
FAKE_EXPORT int GetCalcClassInfo(int, wchar_t*, int*)
{
    return -1;
}
FAKE_EXPORT int GetPropCount(int)
{
    return -1;
}
FAKE_EXPORT int GetPropInfo(int, int, wchar_t*, int*, int*)
{
    return -1;
}
FAKE_EXPORT int GetClassIndexByName(const wchar_t*, int*)
{
    return -1;
}
FAKE_EXPORT int GetPropIndexByName(const wchar_t*, const wchar_t*, int*)
{
    return -1;
}
#ifndef FAKE_WITHOUT_EXPORT
FAKE_EXPORT int GetPropIndexByIndexName(int, const wchar_t*, int*)
{
    return -1;
}
#endif
FAKE_EXPORT int MakeCalcObject(int)
{
    return -1;
}
FAKE_EXPORT int Patch(int, int, int, int, float)
{
    return -1;
}
FAKE_EXPORT int PatchBase(int, int, float)
{
    return -1;
}
FAKE_EXPORT int SetValueFloat(int, int, float)
{
    return -1;
}
FAKE_EXPORT int SetValueInt(int, int, int)
{
    return -1;
}
FAKE_EXPORT int SetValueStr(int, int, const wchar_t*)
{
    return -1;
}
FAKE_EXPORT int SetValueBulkFloat(int, int, const float*, int)
{
    return -1;
}
FAKE_EXPORT int AppendObject2Object(int, int)
{
    return -1;
}
FAKE_EXPORT int PrepareDSP()
{
    return -1;
}
FAKE_EXPORT int DoSample(const float*, float*, int)
{
    return 0;
}
FAKE_EXPORT int SetMousePos(float, float)
{
    return 0;
}
FAKE_EXPORT int SetButtonDown(int)
{
    return 0;
}
FAKE_EXPORT int SetButtonUp(int)
{
    return 0;
}
