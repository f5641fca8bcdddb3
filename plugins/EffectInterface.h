#pragma once
// The records and the six exported functions through which a host talks to
// an effect plug-in. The plug-in, the host and the tests share this header,
// so the layout is fixed in one place: the fields keep their order and
// natural alignment (wide characters are 32 bits here, pointers 64).

#include "EffectPluginExportList.h"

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

// The plug-in's six exports, as a host binds them by name: one pointer type
// per export (effect_plugin::exports::Initialize and so on), and the record
// of the six entries, each named as its export, that the host's EffectPlugin
// and the test tools hold.
namespace effect_plugin {
namespace exports {
#define EFFECT_PLUGIN_POINTER_TYPE(name, result, parameters) using name = result(*) parameters;
EFFECT_PLUGIN_EXPORTS(EFFECT_PLUGIN_POINTER_TYPE)
#undef EFFECT_PLUGIN_POINTER_TYPE

inline constexpr int kCount = 6;

#define EFFECT_PLUGIN_COUNT_EXPORT(name, result, parameters) +1
static_assert(0 EFFECT_PLUGIN_EXPORTS(EFFECT_PLUGIN_COUNT_EXPORT) == kCount,
              "every export is listed once");
#undef EFFECT_PLUGIN_COUNT_EXPORT
} // namespace exports

struct Entries {
#define EFFECT_PLUGIN_ENTRY(name, result, parameters) exports::name name = nullptr;
    EFFECT_PLUGIN_EXPORTS(EFFECT_PLUGIN_ENTRY)
#undef EFFECT_PLUGIN_ENTRY
};

} // namespace effect_plugin
