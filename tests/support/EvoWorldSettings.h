#pragma once
// The parameters, bands and book shelf of an "EVO_WORLD", made through the
// exports for the tests and benchmarks of the evolutionary world. Its
// inputs and individuals are left to the caller.

#include "Network.h"

#include <array>
#include <vector>

struct EvoGeneRange {
    float smooth = 0.0f;
    float min = 0.0f;
    float max = 0.0f;
    int reso = 1;
};

struct EvoBand {
    float freqHz;
    float width;
    float weight;
};

struct EvoWorldSettings {
    float intervalMs = 10.0f;
    float initialTimeMs = 0.0f;
    float maxGainDb = 0.0f;
    float premium = 0.0f;
    float premiumDecayMs = 10.0f;
    std::vector<EvoBand> bands = {{1000.0f, 6.0f, 1.0f}};
    int shelfSize = 0; // 0: no book shelf
    float shelfThresholdDb = -90.0f;
    // X, Y, SPD_X, SPD_Y, AMP
    std::array<EvoGeneRange, 5> genes{};
};

// A new world with every parameter of `s`, its bands appended in order and
// then its shelf; returns the world's object index.
int MakeEvoWorld(Network& net, const EvoWorldSettings& s);
