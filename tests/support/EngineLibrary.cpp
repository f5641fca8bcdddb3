#include "EngineLibrary.h"

#include <stdexcept>

namespace {

template <typename Fn>
void Bind(const platform::DynamicLibrary& library, Fn& fn, const char* name)
{
    fn = reinterpret_cast<Fn>(library.Find(name));
    if (fn == nullptr)
        throw std::runtime_error(std::string("engine export missing: ") + name);
}

} // namespace

EngineLibrary::EngineLibrary(const std::string& path)
{
    if (library.Open(path) != 0)
        throw std::runtime_error("cannot load " + path + ": " + library.LastLoaderError());
    Bind(library, api.Initialize, "Initialize");
    Bind(library, api.SetSamplingRate, "SetSamplingRate");
    Bind(library, api.GetCalcClassCount, "GetCalcClassCount");
    Bind(library, api.GetCalcClassInfo, "GetCalcClassInfo");
    Bind(library, api.GetPropCount, "GetPropCount");
    Bind(library, api.GetPropInfo, "GetPropInfo");
    Bind(library, api.GetClassIndexByName, "GetClassIndexByName");
    Bind(library, api.GetPropIndexByName, "GetPropIndexByName");
    Bind(library, api.GetPropIndexByIndexName, "GetPropIndexByIndexName");
    Bind(library, api.MakeCalcObject, "MakeCalcObject");
    Bind(library, api.Patch, "Patch");
    Bind(library, api.PatchBase, "PatchBase");
    Bind(library, api.SetValueFloat, "SetValueFloat");
    Bind(library, api.SetValueInt, "SetValueInt");
    Bind(library, api.SetValueStr, "SetValueStr");
    Bind(library, api.SetValueBulkFloat, "SetValueBulkFloat");
    Bind(library, api.AppendObject2Object, "AppendObject2Object");
    Bind(library, api.ClearCalcObjects, "ClearCalcObjects");
    Bind(library, api.PrepareDSP, "PrepareDSP");
    Bind(library, api.DoSample, "DoSample");
    Bind(library, api.SetMousePos, "SetMousePos");
    Bind(library, api.SetButtonDown, "SetButtonDown");
    Bind(library, api.SetButtonUp, "SetButtonUp");
    Bind(library, api.StopDSP, "StopDSP");
    Bind(library, api.LastError, "LastError");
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
