#pragma once
// The engine library's state, created when the library is loaded and
// destroyed when it is unloaded: the last-error text and error context
// outlive the manager, which may report while it is torn down.

#include "CalcObjectManager.h"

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
    // The run object; set from the start of a preparation until StopDSP or
    // a failed preparation, and while set every structural call is refused.
    DSPEngine* theDSPEngine = nullptr;
};

EngineGlobals& Globals();

// Releases every object's processing state and deletes the run object.
void StopEngine();
