#pragma once
// The evolutionary world as the evolutionary effects set it up: its
// interval, premium and five gene ranges, its frequency bands and its book
// shelf. The world's inputs (RELEASE, SENSITIVITY, SOURCE) and its
// individuals are the effect's own.

#include "CalcObjectHandle.h"

#include <span>

// One gene's range: MIN..MAX cut into RESO levels, whose statistics are
// smoothed by SMOOTH before new values are drawn.
struct GeneRange {
    float smooth;
    float min;
    float max;
    int reso;
};

struct EvoWorldSetup {
    float intervalMs;
    float initialTimeMs;
    float maxGainDb;
    float premium; // 0 selects the plain evaluation
    float premiumDecayMs;
    // X, Y, SPD_X, SPD_Y, AMP; speeds per second.
    GeneRange x, y, spdX, spdY, amp;
};

struct FreqBandSetup {
    float freqHz;
    float width; // analysis window in periods of freqHz
    float weight;
};

struct BookShelfSetup {
    int size;
    float thresholdDb;
};

// An EVO_WORLD with every value of `setup`; its inputs are left to the
// caller.
CalcObjectHandle MakeEvoWorld(dorve::DSPEngineClient& engine, const EvoWorldSetup& setup);
// The world's bands in order, then its book shelf, each appended to it.
void AddBandsAndShelf(dorve::DSPEngineClient& engine, const CalcObjectHandle& world,
                      std::span<const FreqBandSetup> bands, const BookShelfSetup& shelf);
