#pragma once
// The performer's settings as the main dialog holds them: loaded once at
// start-up, changed in memory by the settings dialogs, saved at exit.
// Texts are UTF-8. The host core keeps the same record with its store.

#include <string>

struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const ScreenRect&) const = default;
};

struct HostSettings {
    std::string audioFilePath;   // folder of the source files; the program folder by default
    std::string audioDeviceName; // driver name, or the wave-device entry; empty: none chosen
    std::string audioIn1Name;
    std::string audioIn2Name;
    std::string audioOutName;
    int audioBufferSize = 0; // frames, wave devices only
    int recBufferSize = 60;  // kilobytes
    int recDataType = 0;     // 0 16-bit integers, else 32-bit floats
    int processingLoad = 1;  // 0 light, 1 middle, 2 heavy
    int ensouWinSize = 0;    // 0 full screen, 2 half the picture, else the picture
    ScreenRect boardRect;
};
