#pragma once
// The performer's settings as the main dialog holds them: loaded once at
// start-up, changed in memory by the settings dialogs, saved at exit.
// Texts are UTF-8.

#include <cstdint>
#include <string>

struct SettingsRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct HostSettings {
    std::string audioFilePath;   // folder of the source files; the program folder by default
    std::string audioDeviceName; // driver name, or the wave-device entry; empty: none chosen
    std::string audioIn1Name;
    std::string audioIn2Name;
    std::string audioOutName;
    std::int32_t audioBufferSize = 0; // frames, wave devices only
    std::int32_t recBufferSize = 60;  // kilobytes
    std::int32_t recDataType = 0;     // 0 16-bit integers, else 32-bit floats
    std::int32_t processingLoad = 1;  // 0 light, 1 middle, 2 heavy
    std::int32_t ensouWinSize = 0;    // 0 full screen, 2 half the picture, else the picture
    SettingsRect mainDialog{0, 0, 100000, 100000};
    SettingsRect board;
};
