/*
 * Turns an EvoWorldSettings into engine objects through the Network helper: first the world's own
 * parameters, then its genes, its bands and, if wanted, a shelf.
 */
#include "EvoWorldSettings.h"

#include <string>

int MakeEvoWorld(Network& net, const EvoWorldSettings& s)
{
    // The order must match the genes array in the settings, because one index serves both.
    static const wchar_t* const kGenes[5] = {L"X", L"Y", L"SPD_X", L"SPD_Y", L"AMP"};
    const int world = net.Make(L"EVO_WORLD");
    net.Set(world, L"INTERVAL", s.intervalMs);
    net.Set(world, L"INITIAL_TIME", s.initialTimeMs);
    net.Set(world, L"MAX_GAIN", s.maxGainDb);
    net.Set(world, L"PREMIUM", s.premium);
    net.Set(world, L"PREMIUM_DECAY", s.premiumDecayMs);
    for (std::size_t g = 0; g < s.genes.size(); ++g) {
        // For g = 2 the name is SPD_X, giving SPD_X_SMOOTH, SPD_X_MIN, SPD_X_MAX and SPD_X_RESO.
        const std::wstring name = kGenes[g];
        net.Set(world, (name + L"_SMOOTH").c_str(), s.genes[g].smooth);
        net.Set(world, (name + L"_MIN").c_str(), s.genes[g].min);
        net.Set(world, (name + L"_MAX").c_str(), s.genes[g].max);
        net.SetInt(world, (name + L"_RESO").c_str(), s.genes[g].reso);
    }
    for (const EvoBand& b : s.bands) {
        const int band = net.Make(L"FREQ_BAND");
        net.Set(band, L"FREQ", b.freqHz);
        net.Set(band, L"WIDTH", b.width);
        net.Set(band, L"WEIGHT", b.weight);
        net.Append(world, band);
    }
    // A size of 0 or less creates no shelf object at all.
    if (s.shelfSize > 0) {
        const int shelf = net.Make(L"BOOKSHELF");
        net.SetInt(shelf, L"SIZE", s.shelfSize);
        net.Set(shelf, L"THRESHOLD", s.shelfThresholdDb);
        net.Append(world, shelf);
    }
    return world;
}
