#pragma once
// The settings the host keeps from run to run: loaded once at start-up,
// changed in memory by the settings dialogs, saved once at exit, under one
// key of the current user's settings store. Texts are UTF-8, numbers signed
// 32-bit (stored as 32-bit numbers), rectangles four screen coordinates.

#include "platform/RegistryKey.h"

#include <optional>
#include <string>

struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const ScreenRect&) const = default;
};

struct HostSettings {
    // Limits of the buffer sizes: a stored value outside them is brought
    // inside, since it would make a buffer that cannot work.
    static constexpr int kMaxAudioBufferSize = 10000; // frames, MME devices
    static constexpr int kMinRecBufferSize = 1;       // kilobytes
    static constexpr int kMaxRecBufferSize = 2048;

    std::string audioFilePath;   // folder of the source files; default the program's
    std::string audioDeviceName; // driver name, or string 4000 for the wave devices
    std::string audioIn1Name;
    std::string audioIn2Name;
    std::string audioOutName;
    int audioBufferSize = 0;
    int recBufferSize = 60; // the recorder gets this times 1024 bytes
    int recDataType = 0;    // 0 16-bit integers, anything else 32-bit floats
    int processingLoad = 1; // 0 light, 1 middle, 2 heavy; handed on as stored
    int ensouWinSize = 0;   // 0 full screen, 2 half the picture, else the picture size
    ScreenRect boardRect;   // the performance board's, kept from run to run
    bool operator==(const HostSettings&) const = default;
};

// Fills `settings` (every field starts at its default, the audio folder at
// `programFolder`, given without a trailing '/') from the store; a missing
// key, value, or a value of the other type keeps the default, and so does a
// text longer than 255 bytes or a line of the file that does not parse to
// its end. The result is the main dialog's stored rectangle, when one
// counts as stored.
std::optional<ScreenRect>
LoadSettings(HostSettings& settings, const std::string& programFolder,
             const platform::RegistryRoot& root = platform::RegistryRoot::CurrentUser());

// Writes every value and the main dialog's current rectangle; failures are
// ignored, as nothing can be done about them at exit.
void SaveSettings(const HostSettings& settings, const ScreenRect& mainRect,
                  const platform::RegistryRoot& root = platform::RegistryRoot::CurrentUser());

// A rectangle counts as stored unless it contains the point (99999, 99999)
// (left <= x < right, top <= y < bottom), which the sentinel
// (0, 0, 100000, 100000) that loading starts from does.
bool CountsAsStored(const ScreenRect& rect);
