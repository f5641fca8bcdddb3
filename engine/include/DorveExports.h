#pragma once
// The engine library's 25 exported functions, as its clients bind them by
// name. Each returns an int: 0, an index or a count on success, -1 on
// failure with the text kept for LastError.
//
// DORVE_EXPORTS(X) lists every export once as X(name, result, parameters);
// the engine checks its definitions against it, the linker's export list is
// checked against it, and clients build their tables of function pointers
// from it.

#define DORVE_EXPORTS(X)                                                                  \
    X(Initialize, int, ())                                                                \
    X(SetSamplingRate, int, (int rate))                                                   \
    X(GetCalcClassCount, int, ())                                                         \
    X(GetCalcClassInfo, int, (int classIndex, wchar_t* name, int* kind))                  \
    X(GetPropCount, int, (int classIndex))                                                \
    X(GetPropInfo, int, (int classIndex, int propIndex, wchar_t* name, int* type, int* role)) \
    X(GetClassIndexByName, int, (const wchar_t* className, int* classIndex))              \
    X(GetPropIndexByName, int,                                                            \
      (const wchar_t* className, const wchar_t* propName, int* propIndex))                \
    X(GetPropIndexByIndexName, int, (int classIndex, const wchar_t* propName, int* propIndex)) \
    X(MakeCalcObject, int, (int classIndex))                                              \
    X(Patch, int, (int srcObject, int srcProp, int dstObject, int dstProp, float gain))   \
    X(PatchBase, int, (int dstObject, int dstProp, float base))                           \
    X(SetValueFloat, int, (int object, int prop, float value))                            \
    X(SetValueInt, int, (int object, int prop, int value))                                \
    X(SetValueStr, int, (int object, int prop, const wchar_t* value))                     \
    X(SetValueBulkFloat, int, (int object, int prop, const float* values, int count))     \
    X(AppendObject2Object, int, (int parentObject, int childObject))                      \
    X(ClearCalcObjects, int, ())                                                          \
    X(PrepareDSP, int, ())                                                                \
    X(DoSample, int, (const float* input, float* output, int frames))                     \
    X(SetMousePos, int, (float x, float y))                                               \
    X(SetButtonDown, int, (int button))                                                   \
    X(SetButtonUp, int, (int button))                                                     \
    X(StopDSP, int, ())                                                                   \
    X(LastError, int, (wchar_t * buffer, int bufferSize))

namespace dorve::exports {

// One function-pointer type per export: dorve::exports::Initialize and so on.
#define DORVE_EXPORT_POINTER_TYPE(name, result, parameters) using name = result(*) parameters;
DORVE_EXPORTS(DORVE_EXPORT_POINTER_TYPE)
#undef DORVE_EXPORT_POINTER_TYPE

inline constexpr int kCount = 25;

} // namespace dorve::exports
