#pragma once
// The audio device of a play run, whichever kind the performer chose:
// opened with the device and port names, started when the performance
// window is up, stopped with a fade on Esc, closed by the destructor. Every
// operation runs on the user-interface thread and returns 0 or the id of
// the host message to show.

#include <string>

class CWaveAPI {
public:
    virtual ~CWaveAPI() = default;

    virtual int Open(int bufferSize, const std::string& deviceName, const std::string& in1Name,
                     const std::string& in2Name, const std::string& outName) = 0;
    virtual int Start() = 0;
    virtual int Stop() = 0;
    virtual int Close() = 0;
};

// The host messages the devices give.
inline constexpr int kMessageOutputFailed = 1007; // "音声出力の準備に失敗しました"
inline constexpr int kMessageOutputError = 1013; // "音声出力中にエラーが発生しました"
