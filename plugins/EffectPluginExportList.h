#pragma once
// The list of an effect plug-in's six exported functions, apart from the
// C++ that EffectInterface.h builds on it, so that the build can also make
// the plug-in's version script from it with the preprocessor alone.
//
// EFFECT_PLUGIN_EXPORTS(X) lists every export once as X(name, result,
// parameters).

#define EFFECT_PLUGIN_EXPORTS(X)                                                                   \
    X(Initialize, int, ())                                                                         \
    X(GetEffectCount, int, ())                                                                     \
    X(GetEffectInfo, int, (unsigned index, EffectInfo* info))                                      \
    X(Prepare, int, (int index, const EffectParams* params))                                       \
    X(Stop, int, ())                                                                               \
    X(LastError, int, (wchar_t * buffer, int bufferSize))
