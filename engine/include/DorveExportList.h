#pragma once
// The list of the engine library's 25 exported functions, apart from the
// C++ that DorveExports.h builds on it, so that the build can also make the
// linker's version script from it with the preprocessor alone.
//
// DORVE_EXPORTS(X) lists every export once as X(name, result, parameters).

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
