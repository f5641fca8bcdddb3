/*
 * Turns the plain numbers of a setup into properties of an EVO_WORLD object, then hangs the
 * world's frequency bands and book shelf on it as children. The caller makes the world first and
 * passes its handle on for the children. The five genes share one loop, driven by a table of
 * property names.
 */
#include "EvoWorldStage.h"

#include "BuildingStages.h"

#include <array>
#include <cstddef>

using dorve::DSPEngineClient;

namespace {

struct GeneNames {
    const wchar_t* smooth;
    const wchar_t* min;
    const wchar_t* max;
    const wchar_t* reso;
};

// The world's genes in their fixed order X, Y, SPD_X, SPD_Y, AMP.
constexpr std::array<GeneNames, 5> kGeneNames = {{
    {L"X_SMOOTH", L"X_MIN", L"X_MAX", L"X_RESO"},
    {L"Y_SMOOTH", L"Y_MIN", L"Y_MAX", L"Y_RESO"},
    {L"SPD_X_SMOOTH", L"SPD_X_MIN", L"SPD_X_MAX", L"SPD_X_RESO"},
    {L"SPD_Y_SMOOTH", L"SPD_Y_MIN", L"SPD_Y_MAX", L"SPD_Y_RESO"},
    {L"AMP_SMOOTH", L"AMP_MIN", L"AMP_MAX", L"AMP_RESO"},
}};

} // namespace

CalcObjectHandle MakeEvoWorld(DSPEngineClient& engine, const EvoWorldSetup& setup)
{
    const CalcObjectHandle world = CalcObjectHandle::Make(engine, L"EVO_WORLD");
    world[L"INTERVAL"].SetFloat(setup.intervalMs);
    world[L"INITIAL_TIME"].SetFloat(setup.initialTimeMs);
    world[L"MAX_GAIN"].SetFloat(setup.maxGainDb);
    world[L"PREMIUM"].SetFloat(setup.premium);
    world[L"PREMIUM_DECAY"].SetFloat(setup.premiumDecayMs);
    const std::array<GeneRange, 5> genes = {setup.x, setup.y, setup.spdX, setup.spdY, setup.amp};
    for (std::size_t g = 0; g < genes.size(); ++g) {
        world[kGeneNames[g].smooth].SetFloat(genes[g].smooth);
        world[kGeneNames[g].min].SetFloat(genes[g].min);
        world[kGeneNames[g].max].SetFloat(genes[g].max);
        world[kGeneNames[g].reso].SetInt(genes[g].reso);
    }
    return world;
}

void AddBandsAndShelf(DSPEngineClient& engine, const CalcObjectHandle& world,
                      std::span<const FreqBandSetup> bands, const BookShelfSetup& shelf)
{
    // An empty span adds no band, yet the shelf below is still made.
    for (const FreqBandSetup& band : bands) {
        const CalcObjectHandle b = MakeChild(engine, L"FREQ_BAND", world);
        b[L"FREQ"].SetFloat(band.freqHz);
        b[L"WIDTH"].SetFloat(band.width);
        b[L"WEIGHT"].SetFloat(band.weight);
    }
    const CalcObjectHandle s = MakeChild(engine, L"BOOKSHELF", world);
    s[L"SIZE"].SetInt(shelf.size);
    s[L"THRESHOLD"].SetFloat(shelf.thresholdDb);
}
