#pragma once
// The audio device of a play run, whichever kind the performer chose:
// opened with the device and port names, started when the performance
// window is up, stopped with a fade on Esc, closed by the destructor. Every
// operation runs on the user-interface thread and returns 0 or the id of
// the host message to show (kIdsOutputPrepareFailed), which FailureReason
// may explain. Errors found while the device runs are posted
// (platform/PostedMessages.h) as kIdsOutputFailed, or as its text with the
// platform's reason, for the user-interface thread to show.

#include "resources/HostStrings.h"

#include <string>

class CWaveAPI {
public:
    virtual ~CWaveAPI() = default;

    virtual int Open(int bufferSize, const std::string& deviceName, const std::string& in1Name,
                     const std::string& in2Name, const std::string& outName) = 0;
    virtual int Start() = 0;
    virtual int Stop() = 0;
    virtual int Close() = 0;
    // The platform's reason for the last operation that failed, empty when
    // it gave none.
    virtual std::wstring FailureReason() const { return {}; }
};
