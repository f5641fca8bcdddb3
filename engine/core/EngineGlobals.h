#pragma once
// The engine library's state, created when the library is loaded and
// destroyed when it is unloaded: the last-error text and error context
// outlive the manager, which may report while it is torn down.

#include "CalcObjectManager.h"

#include <atomic>
#include <string>

class DSPEngine;

struct EngineGlobals {
    EngineGlobals() = default;
    EngineGlobals(const EngineGlobals&) = delete;
    EngineGlobals& operator=(const EngineGlobals&) = delete;
    ~EngineGlobals();

    std::wstring lastErrorText;
    std::wstring errorContext;
    CalcObjectManager manager;
    // The run object of the prepared network, read by DoSample on the audio
    // thread and by the mouse exports on the user-interface thread. A
    // successful preparation publishes it whole (release) and StopDSP
    // retires it (acquire-release), so whichever thread sees the pointer
    // also sees the run object it was published with; while it is set every
    // structural call is refused. Its owner is the thread of the structural
    // calls; the clients stop calling DoSample before they call StopDSP.
    std::atomic<DSPEngine*> theDSPEngine{nullptr};
};

EngineGlobals& Globals();

// The run object, or null when no network is prepared; for the exports
// that run on the audio and user-interface threads.
inline DSPEngine* PublishedEngine() noexcept
{
    return Globals().theDSPEngine.load(std::memory_order_acquire);
}

// Releases every object's processing state and deletes the run object.
void StopEngine();
