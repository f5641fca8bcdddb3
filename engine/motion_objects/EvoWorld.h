#pragma once
// The state of a prepared evolutionary world and its per-sample step. The
// world's build passes make it (co_EvoWorld) and it frees everything it
// holds when it is deleted. DoDSP and DoDSP_PremOn run on the audio thread:
// every sample they analyse the individuals' sounds and the target in the
// bands, move the individuals and mix OUT; once every interval they score,
// select, reward and renew the individuals. Neither allocates.
//
// Columns, shared by every row: 0 .. G-1 the individuals, G the target,
// G+1 the target delayed by D = max(Nint, 2) samples, G+2+j record j of
// the book shelf; rows are padded to a multiple of four with zeros.

#include "EvoGeneMapper.h"
#include "engine/core/AlignedFloats.h"
#include "engine/core/PortEvaluation.h"
#include "engine/core/Smoother.h"
#include "engine/dsp_objects/GaborFilter.h"

#include <cstdint>
#include <memory>

namespace MOTION_OBJECTS {

class MotionRandom;

// One stored gene set; the speeds are per sample.
struct ShelfRecord {
    float x;
    float y;
    float spdX;
    float spdY;
    float amp;
    std::int64_t serial; // shelfStored when it was stored
};

// What the world's properties and children fix for the life of the state.
struct EvoWorldShape {
    int grains;    // G, at least 1
    int bands;     // B, at least 1
    int shelfSize; // SIZE, 0 without a book shelf
    int samplingRate;
    float intervalMs;
    float initialTimeMs;
    float maxGainDb;
    float premium;        // 0 selects the plain step
    float premiumDecayMs; // 0: a premium lasts one interval
    float shelfThresholdDb;
};

enum EvoGene : int { kGeneX, kGeneY, kGeneSpdX, kGeneSpdY, kGeneAmp, kGeneCount };

class EvoWorld {
public:
    // Build, in this order. Each returns 0, or -1 after storing the error:
    // 110 when the rate is too low for one interval to hold a sample (or a
    // band's FREQ to have a period), 102 when an allocation fails.
    int Allocate(const EvoWorldShape& shape);
    int SetupBand(int band, float freqHz, float widthPeriods, float weight);
    // The value cells of the individuals' outputs (each block consecutive,
    // from a multiple of four) and of DELAY_SRC_OUT; evalCells is W long.
    void BindCells(float* posX, float* posY, float* amp, float* evalCells, float* delayCell);
    // `smoothing` is the SMOOTH property (0..100); the speed genes take
    // their range per second.
    int SetupGene(int gene, int resolution, float minimum, float maximum, float smoothing);
    // Every individual's genes uniformly over their ranges, gene by gene.
    void DrawStartingGenes() noexcept;

    // Opcodes 200030 and 200031: one sample; the result is OUT.
    float DoDSP(const PortTerm* inputs) noexcept;
    float DoDSP_PremOn(const PortTerm* inputs) noexcept;

    // Present sample: FEEDBACK of each individual, target, delayed target.
    AlignedFloatPtr portValues;
    Smoother gainSmoother;
    int grainCount = 0;
    float* geneX = nullptr;
    float* geneY = nullptr;
    AlignedFloatPtr geneSpdX;
    AlignedFloatPtr geneSpdY;
    float* geneAmp = nullptr;
    float* evalRow = nullptr;
    float* delayOut = nullptr;
    float sourcePeak = 0.0f;
    int intervalPhase = 0;
    int intervalSamples = 0;

    // (2B + 4) rows of W: band levels, level sums (then gains), band
    // scores (row 0 the total), release factors, premiums, one spare row.
    AlignedFloatPtr scoreBlock;
    float* bandAmp = nullptr;
    int rowStride = 0;
    float* ampSum = nullptr;
    float* bandScore = nullptr;
    float* releaseRow = nullptr;
    float* premiumRow = nullptr;
    float maxGain = 0.0f;

    std::unique_ptr<DSP_OBJECTS::GaborFilter[]> bandAnalysers;
    std::unique_ptr<float[]> bandWeight;
    int bandCount = 0;

    AlignedFloatPtr history;
    int historyCursor = 0;
    int historyRows = 0;
    int historyStride = 0;
    int historyWidth = 0;

    float prevPeak = 1.0f;
    float onsetBase = 3.0f;
    float onsetRatio = 2.0f;
    float onsetBoost = 1.0f;

    float premiumGain = 0.0f;
    float premiumDecay = 0.0f;
    int premiumHolder = -1;
    int premiumColumn = 0;
    int premiumAge = 0;

    std::unique_ptr<ShelfRecord[]> shelf;
    std::int64_t shelfStored = 0;
    int shelfSize = 0;
    float shelfThreshold = 0.0f;
    int lastReseeded = -1;

    float releaseDecay = 0.0f;
    float releaseInput = 0.0f;
    float evalFloor = 0.005f;
    float intervalMs = 0.0f;
    EvoGeneMapper geneMappers[kGeneCount];

    // Fork decisions, taken from the sizes once at the build.
    bool bandsForked = false;
    bool levelsForked = false;
    bool genesForked = false;

private:
    // SENSITIVITY as the scores take it: its sign, and the square of a
    // twentieth of it.
    struct Sensitivity {
        bool negative;
        float weight;
    };
    // The individual of the best score with noise, and of the best score
    // with noise and premium (the same one without the premium).
    struct Winners {
        int plain;
        int premium;
    };
    // The stored gene set of the best score, and the score a stored set
    // must pass to count as good.
    struct StoredSetPick {
        int best;
        float limit;
    };

    template <bool kPremium>
    float Step(const PortTerm* inputs) noexcept;
    void Move() noexcept;
    float Mix(const float* delayed) noexcept;

    // The evaluation and its steps, in the order it takes them. A stored
    // set takes part when it was stored before the evaluation: its column
    // lies below shelfEnd.
    template <bool kPremium>
    void Evaluate(const PortTerm* inputs) noexcept;
    Sensitivity ReadSensitivity(const PortTerm*& term) noexcept;
    void ReadRelease(const PortTerm*& term) noexcept;
    void MeasureBandLevels() noexcept;
    void SumBandLevels() noexcept;
    void TurnSumsIntoGains(int shelfEnd) noexcept;
    void ScoreBands(int shelfEnd) noexcept;
    void TotalBandScores(int shelfEnd) noexcept;
    void ResetTablesAndRateTotals(Sensitivity sensitivity, int shelfEnd) noexcept;
    template <bool kPremium>
    Winners SelectWinners(MotionRandom& random) noexcept;
    void WeighStoredSetsByPremium(int shelfEnd) noexcept;
    StoredSetPick PickStoredSets(int shelfCount) const noexcept;
    void RewardWinner(int winner) noexcept;
    void DecayPremiums() noexcept;
    void WeighStoredSetsInTables(int shelfCount, float limit) noexcept;
    template <bool kPremium>
    int ShelveWinner(int winner) noexcept;
    void ReseedFromShelf(int shelfCount, int record) noexcept;
    void PassPremium(Winners winners, int storedColumn) noexcept;
    void RenewSilentGenes(MotionRandom& random) noexcept;
    void UpdateOnsetBoost() noexcept;
    void DropQuietEvaluations() noexcept;
    void FlushGainSmoothers() noexcept;

    float ShelfValue(int record, int gene) const noexcept;

    int samplingRate = 0;
};

} // namespace MOTION_OBJECTS
