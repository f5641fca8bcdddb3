#pragma once
// What a builder receives: its copy of the host's parameters, the engine
// client and the row's variant.

#include "client/DSPEngineClient.h"

struct BuildParams {
    const float* table1;
    int table1Frames;
    int table1Rate;
    const float* table2;
    int table2Frames;
    int table2Rate;
    int noSecondLiveInput;
    float tempo;
    int processingLoad; // 0, 1 or 2: Prepare refuses anything else
    int samplingRate;
};

// Creates the effect's network in the engine; throws dorve::Exception with
// the engine's text when the engine refuses a call. What it made so far
// stays in the engine.
using EffectBuilder = void (*)(BuildParams params, dorve::DSPEngineClient* engine, int variant);
