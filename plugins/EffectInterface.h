#pragma once
// The records and the six exported functions through which a host talks to
// an effect plug-in. The plug-in, the host and the tests share this header,
// so the layout is fixed in one place: the fields keep their order and
// natural alignment (wide characters are 32 bits here, pointers 64).

#include <cstddef>
#include <cstdint>

extern "C" {

struct EffectInfo {
    wchar_t name[32];         // shown in the host's effect list
    wchar_t picture[100];     // picture file, looked up in the plug-in's folder
    wchar_t description[256]; // legend drawn over the picture, lines split by '|'
    // Bits 0-3: legend shown when not 0; bits 4-7: position (1 top left ...
    // 8 bottom centre, others bottom right); bits 8-15 blue, 16-23 green,
    // 24-31 red of the legend's text and frame.
    std::uint32_t legendStyle;
    // Per source: bit 0 live input allowed, bit 1 WAV file allowed, bit 2 a
    // file is loaded as two planes; 0 means the effect takes no such source.
    std::uint32_t input1Flags;
    std::uint32_t input2Flags;
    std::uint32_t effectFlags; // bit 0: the effect uses the tempo
};

struct EffectParams {
    const float* table1; // planar, peak 1.0; null unless source 1 is a file
    int table1Frames;    // frames per plane
    int table1Rate;      // the file's sampling rate in Hz
    const float* table2;
    int table2Frames;
    int table2Rate;
    int noSecondLiveInput; // not 0: a live source 2 shares source 1's input planes
    int samplingRate;      // of the run, in Hz
    float tempo;           // beats per minute
    int processingLoad;    // 0 light, 1 middle, 2 heavy
};

} // extern "C"

static_assert(sizeof(EffectInfo) == 1568);
static_assert(offsetof(EffectInfo, picture) == 128);
static_assert(offsetof(EffectInfo, description) == 528);
static_assert(offsetof(EffectInfo, legendStyle) == 1552);
static_assert(offsetof(EffectInfo, effectFlags) == 1564);
static_assert(sizeof(EffectParams) == 48);
static_assert(offsetof(EffectParams, table2) == 16);
static_assert(offsetof(EffectParams, noSecondLiveInput) == 32);
static_assert(offsetof(EffectParams, processingLoad) == 44);

inline constexpr std::uint32_t kSourceLive = 1u << 0;
inline constexpr std::uint32_t kSourceFile = 1u << 1;
inline constexpr std::uint32_t kSourceStereoFile = 1u << 2;
inline constexpr std::uint32_t kEffectUsesTempo = 1u << 0;

// The plug-in's six exports, as a host binds them by name.
using PluginInitializeFn = int (*)();
using PluginGetEffectCountFn = int (*)();
using PluginGetEffectInfoFn = int (*)(unsigned index, EffectInfo* info);
using PluginPrepareFn = int (*)(int index, const EffectParams* params);
using PluginStopFn = int (*)();
using PluginLastErrorFn = int (*)(wchar_t* buffer, int bufferSize);
