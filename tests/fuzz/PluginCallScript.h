#pragma once
// The script that drives the plug-in's fuzz target: a byte string of calls,
// each an Op byte (taken modulo kOpCount) followed by its arguments. The
// fuzz target reads it and the seed writer writes it, both from here.
//
// Arguments, in order:
//   kGetEffectInfo  effect
//   kPrepare        effect, rate, tempo, load byte, noSecondLiveInput byte,
//                   then per source a byte whose bit 0 asks for a table,
//                   followed (when set) by frames, rate and a shape byte
//   kLastError      buffer size byte
//   kMouseMove      x, y
//   kButtonDown/Up  button
//   kRender         frames, block count byte
// An effect is a byte b below 0xF0 (the effect b % 22 - 1, from -1 to 20)
// or 0xF0 and up, followed by any int. Every other value is a Pick: a byte
// choosing one of the list below, or the byte past the list followed by
// any value of the type.

#include <array>
#include <cstdint>
#include <limits>

namespace plugin_fuzz {

enum Op : std::uint8_t {
    kPluginInitialize,
    kGetEffectCount,
    kGetEffectInfo,
    kPrepare,
    kStop,
    kLastError,
    kMouseMove,
    kButtonDown,
    kButtonUp,
    kRender,
    kHostRunStart, // a play run's own engine client loads: the engine's Initialize
    kHostRunEnd,   // and is destroyed: the engine's StopDSP and ClearCalcObjects
    kOpCount
};

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

inline constexpr std::array kRates = {48000, 8000,   16000, 22050,  44100, 96000, 11025, 32000,
                                      88200, 192000, 0,     -48000, 1,     4000,  7999,  384000};
inline constexpr std::array kTableRates = {44100, 48000, 8000, 22050, 96000, 1, 0, -1, 192000};
inline constexpr std::array kTableFrames = {4410, 1, 2, 100, 48000, 0, -1};
inline constexpr std::array kTempi = {120.0f,  30.0f, 300.0f,  60.0f, 20.0f,
                                      1000.0f, 0.0f,  -120.0f, kNaN,  kInf};
inline constexpr std::array kCoordinates = {0.5f, 0.0f,   1.0f, 0.25f, 0.75f, -0.26f, 1.5f,
                                            2.0f, -10.0f, kNaN, kInf,  -kInf, 1e30f,  -1e-30f};
inline constexpr std::array kFrames = {256, 1, 64, 0, 511, 1024};
inline constexpr std::array kButtons = {0, 1, 2, -1};

// A table's shape byte: below kNoiseTable a sine, from it noise, and
// kSilentTable silence.
inline constexpr std::uint8_t kNoiseTable = 128;
inline constexpr std::uint8_t kSilentTable = 255;

} // namespace plugin_fuzz
