// The evolutionary world's per-sample step and its evaluation at the end of
// every interval, in both forms: without the premium (opcode 200030) and
// with it (200031). Everything here runs on the audio thread and forks its
// loops only where the build found that they pay.

#include "EvoWorld.h"

#include "MotionRandom.h"
#include "engine/core/ParallelLoop.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>
#include <xmmintrin.h>

namespace MOTION_OBJECTS {

namespace {

constexpr float kInaudibleGain = -0.001f;
constexpr float kLevelForGain = 0.1f;
constexpr float kSilentSum = 0.01f;
constexpr float kPremiumFloor = 0.05f;

} // namespace

float EvoWorld::DoDSP(const PortTerm* inputs) noexcept
{
    return Step<false>(inputs);
}

float EvoWorld::DoDSP_PremOn(const PortTerm* inputs) noexcept
{
    return Step<true>(inputs);
}

template <bool kPremium>
float EvoWorld::Step(const PortTerm* inputs) noexcept
{
    const int g = grainCount;
    float* present = portValues.get();
    const PortTerm* term = inputs;
    for (int i = 0; i <= g; ++i)
        present[i] = EvaluatePort(term);

    // The ring row written D samples ago gives the delayed target, and the
    // delayed target stored with it gives DELAY_SRC_OUT, 2D + 1 samples late.
    float* const ring = history.get();
    std::copy_n(present, historyStride,
                ring + static_cast<std::size_t>(historyCursor) * historyStride);
    historyCursor = historyCursor + 1 == historyRows ? 0 : historyCursor + 1;
    const float* delayed = ring + static_cast<std::size_t>(historyCursor) * historyStride;
    present[g + 1] = delayed[g];
    // An infinite target would make every later onset boost infinite.
    if (present[g] > sourcePeak && present[g] <= std::numeric_limits<float>::max())
        sourcePeak = present[g];
    *delayOut = delayed[g + 1];

    float out = 0.0f;
    const int b = bandCount;
    ForEachIndex(0, b + 2, bandsForked, [&](int i) {
        if (i < b)
            bandAnalysers[i].DoDSPColumns(present);
        else if (i == b)
            Move();
        else
            out = Mix(delayed);
    });

    if (intervalPhase + 1 != intervalSamples) {
        ++intervalPhase;
    } else {
        intervalPhase = 0;
        Evaluate<kPremium>(term);
    }
    return out;
}

// The position blocks start on a multiple of four slots, so whole groups
// of four individuals move together; the cells after the last individual
// are never touched.
void EvoWorld::Move() noexcept
{
    const float* sx = geneSpdX.get();
    const float* sy = geneSpdY.get();
    const int whole = grainCount & ~3;
    for (int k = 0; k < whole; k += 4) {
        _mm_store_ps(geneX + k, _mm_add_ps(_mm_load_ps(geneX + k), _mm_load_ps(sx + k)));
        _mm_store_ps(geneY + k, _mm_add_ps(_mm_load_ps(geneY + k), _mm_load_ps(sy + k)));
    }
    for (int k = whole; k < grainCount; ++k) {
        geneX[k] += sx[k];
        geneY[k] += sy[k];
    }
}

// Each individual through its two smoothing stages, heard with its sound of
// D samples ago. An individual whose smoothed gain is exactly 0 adds
// nothing, whatever its sound: not even the NaN of 0 times infinity.
float EvoWorld::Mix(const float* delayed) noexcept
{
    const float coef = gainSmoother.coefficient;
    float* s1 = gainSmoother.state.get();
    float* s2 = gainSmoother.state2;
    const int whole = grainCount & ~3;
    const __m128 c = _mm_set1_ps(coef);
    const __m128 zero = _mm_setzero_ps();
    __m128 acc = zero;
    for (int k = 0; k < whole; k += 4) {
        __m128 a = _mm_load_ps(s1 + k);
        a = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(evalRow + k), a), c));
        __m128 z = _mm_load_ps(s2 + k);
        z = _mm_add_ps(z, _mm_mul_ps(_mm_sub_ps(a, z), c));
        _mm_store_ps(s1 + k, a);
        _mm_store_ps(s2 + k, z);
        const __m128 heard = _mm_mul_ps(z, _mm_load_ps(delayed + k));
        acc = _mm_add_ps(acc, _mm_and_ps(heard, _mm_cmpneq_ps(z, zero)));
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, acc);
    float out = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    for (int k = whole; k < grainCount; ++k) {
        s1[k] += (evalRow[k] - s1[k]) * coef;
        s2[k] += (s1[k] - s2[k]) * coef;
        if (s2[k] != 0.0f)
            out += s2[k] * delayed[k];
    }
    return out;
}

float EvoWorld::ShelfValue(int record, int gene) const noexcept
{
    const ShelfRecord& r = shelf[static_cast<std::size_t>(record)];
    const float fields[kGeneCount] = {r.x, r.y, r.spdX, r.spdY, r.amp};
    return fields[gene];
}

// The evaluation at the end of every interval, step by step. The columns
// that take part: the individuals, the target and the delayed target, and
// the gene sets stored before this evaluation. The steps compile into this
// one body (flatten): the evaluation is the world's peak load, and a call
// per step would add to it.
template <bool kPremium>
[[gnu::flatten]] void EvoWorld::Evaluate(const PortTerm* inputs) noexcept
{
    MotionRandom& random = EvoRandom();
    const PortTerm* term = inputs;
    const Sensitivity sensitivity = ReadSensitivity(term);
    ReadRelease(term);
    const int shelfCount = static_cast<int>(std::min<std::int64_t>(shelfStored, shelfSize));
    const int shelfEnd = grainCount + 2 + shelfCount;

    MeasureBandLevels();
    SumBandLevels();
    TurnSumsIntoGains(shelfEnd);
    ScoreBands(shelfEnd);
    TotalBandScores(shelfEnd);
    ResetTablesAndRateTotals(sensitivity, shelfEnd);

    const Winners winners = SelectWinners<kPremium>(random);
    if constexpr (kPremium)
        WeighStoredSetsByPremium(shelfEnd);
    const StoredSetPick pick = PickStoredSets(shelfCount);
    RewardWinner(winners.premium);
    if constexpr (kPremium)
        DecayPremiums();
    WeighStoredSetsInTables(shelfCount, pick.limit);
    const int storedColumn = ShelveWinner<kPremium>(winners.plain);
    ReseedFromShelf(shelfCount, pick.best);
    if constexpr (kPremium)
        PassPremium(winners, storedColumn);
    RenewSilentGenes(random);
    UpdateOnsetBoost();
    DropQuietEvaluations();
    FlushGainSmoothers();
}

EvoWorld::Sensitivity EvoWorld::ReadSensitivity(const PortTerm*& term) noexcept
{
    float sensitivity = EvaluatePort(term);
    // Not a number: no preference, the choice is left to the noise.
    if (std::isnan(sensitivity))
        sensitivity = 0.0f;
    sensitivity = std::clamp(sensitivity, -99.0f, 99.0f);
    return {sensitivity < 0.0f, (0.05f * sensitivity) * (0.05f * sensitivity)};
}

void EvoWorld::ReadRelease(const PortTerm*& term) noexcept
{
    const float release = EvaluatePort(term);
    if (release != releaseInput) {
        releaseInput = release;
        const float limited = std::min(release, 4000.0f);
        releaseDecay = limited > 0.0f ? static_cast<float>(std::pow(
                           0.001, static_cast<double>(intervalMs) / static_cast<double>(limited)))
                                      : 0.0f;
    }
}

void EvoWorld::MeasureBandLevels() noexcept
{
    const int columns = grainCount + 2;
    const std::size_t w = static_cast<std::size_t>(rowStride);
    ForEachIndex(0, bandCount, levelsForked, [&](int band) {
        const DSP_OBJECTS::GaborFilter& analyser = bandAnalysers[band];
        float* row = bandAmp + band * w;
        for (int k = 0; k < columns; ++k)
            row[k] = analyser.BandLevel(k);
    });
}

void EvoWorld::SumBandLevels() noexcept
{
    const int columns = grainCount + 2;
    const std::size_t w = static_cast<std::size_t>(rowStride);
    for (int k = 0; k < columns; ++k) {
        float sum = 0.0f;
        for (int band = 0; band < bandCount; ++band)
            sum += bandAmp[band * w + k];
        ampSum[k] = sum;
    }
}

// Gains: an individual against the target as it was D samples ago, a
// stored gene set against the present target.
void EvoWorld::TurnSumsIntoGains(int shelfEnd) noexcept
{
    const int g = grainCount;
    const int target = g;
    const int delayedTarget = g + 1;
    const int shelfFirst = g + 2;
    const float refDelayed = ampSum[delayedTarget] < kSilentSum ? 0.0f : ampSum[delayedTarget];
    const float refSource = ampSum[target] < kSilentSum ? 0.0f : ampSum[target];
    const auto gainFor = [this](float reference, float level) {
        if (!(level >= kLevelForGain))
            return kInaudibleGain;
        return std::min(reference / level, maxGain);
    };
    for (int k = 0; k < g; ++k)
        ampSum[k] = gainFor(refDelayed, ampSum[k]);
    for (int k = shelfFirst; k < shelfEnd; ++k)
        ampSum[k] = gainFor(refSource, evalRow[k]);
}

void EvoWorld::ScoreBands(int shelfEnd) noexcept
{
    const int g = grainCount;
    const int target = g;
    const int delayedTarget = g + 1;
    const int shelfFirst = g + 2;
    const std::size_t w = static_cast<std::size_t>(rowStride);
    ForEachIndex(0, bandCount, levelsForked, [&](int band) {
        const float* amp = bandAmp + band * w;
        float* score = bandScore + band * w;
        const float weight = bandWeight[band];
        for (int k = 0; k < g; ++k) {
            const float e = amp[k] * ampSum[k] - amp[delayedTarget];
            score[k] = weight * (e * e);
        }
        for (int k = shelfFirst; k < shelfEnd; ++k) {
            const float e = amp[k] * ampSum[k] - amp[target];
            score[k] = weight * (e * e);
        }
    });
}

// Into row 0 of the band scores.
void EvoWorld::TotalBandScores(int shelfEnd) noexcept
{
    const int g = grainCount;
    const int shelfFirst = g + 2;
    const std::size_t w = static_cast<std::size_t>(rowStride);
    float* const total = bandScore;
    for (int band = 1; band < bandCount; ++band) {
        const float* score = bandScore + band * w;
        for (int k = 0; k < g; ++k)
            total[k] += score[k];
        for (int k = shelfFirst; k < shelfEnd; ++k)
            total[k] += score[k];
    }
}

// Items 0 to 4 reset the gene tables, item 5 turns the totals into scores:
// high for a close match, or with a negative SENSITIVITY for a great
// mismatch; 0 for an inaudible column.
void EvoWorld::ResetTablesAndRateTotals(Sensitivity sensitivity, int shelfEnd) noexcept
{
    const int g = grainCount;
    const int shelfFirst = g + 2;
    float* const total = bandScore;
    ForEachIndex(0, kGeneCount + 1, genesForked, [&](int item) {
        if (item < kGeneCount) {
            geneMappers[item].ResetTable();
            return;
        }
        const auto transform = [&](int k) {
            if (ampSum[k] < 0.0f)
                total[k] = 0.0f;
            else if (sensitivity.negative)
                total[k] = total[k] * sensitivity.weight;
            else
                total[k] = sensitivity.weight * 0.0001f / (total[k] + 0.0001f);
        };
        for (int k = 0; k < g; ++k) {
            transform(k);
            total[k] *= onsetBoost;
        }
        for (int k = shelfFirst; k < shelfEnd; ++k)
            transform(k);
    });
}

// Selection with a little noise; ties keep the lower index. The draws come
// in a fixed order: the plain noise of every individual, then the premium
// noise. Without the premium both winners are the same.
template <bool kPremium>
EvoWorld::Winners EvoWorld::SelectWinners(MotionRandom& random) noexcept
{
    const int g = grainCount;
    const float* const total = bandScore;
    float best = total[0] + random.Draw();
    int winner = 0;
    float premiumBest = 0.0f;
    int premiumWinner = 0;
    if constexpr (kPremium)
        premiumBest = total[0] + premiumRow[0] + random.Draw();
    for (int k = 1; k < g; ++k) {
        const float s = total[k] + random.Draw();
        if (s > best) {
            best = s;
            winner = k;
        }
    }
    if constexpr (kPremium) {
        for (int k = 1; k < g; ++k) {
            const float s = total[k] + premiumRow[k] + random.Draw();
            if (s > premiumBest) {
                premiumBest = s;
                premiumWinner = k;
            }
        }
    } else {
        premiumWinner = winner;
    }
    return {winner, premiumWinner};
}

void EvoWorld::WeighStoredSetsByPremium(int shelfEnd) noexcept
{
    float* const total = bandScore;
    for (int k = grainCount + 2; k < shelfEnd; ++k)
        total[k] *= 1.0f + 0.2f * (premiumRow[k] - 1.0f);
}

// The best stored gene set, and the score above which a stored set counts
// as good: six tenths of the best.
EvoWorld::StoredSetPick EvoWorld::PickStoredSets(int shelfCount) const noexcept
{
    const int shelfFirst = grainCount + 2;
    const float* const total = bandScore;
    int bestRecord = 0;
    float shelfLimit = 0.0f;
    if (shelfCount > 0) {
        float largest = total[shelfFirst];
        for (int j = 1; j < shelfCount; ++j) {
            if (total[shelfFirst + j] > largest) {
                largest = total[shelfFirst + j];
                bestRecord = j;
            }
        }
        shelfLimit = 0.6f * largest;
    }
    return {bestRecord, shelfLimit};
}

// Every individual's evaluation fades by its release factor; the winner's
// is its gain, and its release factor is renewed.
void EvoWorld::RewardWinner(int winner) noexcept
{
    for (int k = 0; k < grainCount; ++k)
        evalRow[k] *= releaseRow[k];
    const float winnerGain = ampSum[winner];
    evalRow[winner] = winnerGain;
    releaseRow[winner] = 1.0f - (1.0f - releaseDecay) * std::max(1.0f - 0.4f * winnerGain, 0.25f);
}

void EvoWorld::DecayPremiums() noexcept
{
    if (premiumGain > 0.0f) {
        for (int k = 0; k < grainCount; ++k) {
            const float p = premiumRow[k] * premiumDecay;
            premiumRow[k] = p >= kPremiumFloor ? p : 0.0f;
        }
    }
}

// Good stored gene sets weigh their levels in the gene tables.
void EvoWorld::WeighStoredSetsInTables(int shelfCount, float limit) noexcept
{
    const float* const storedScores = bandScore + grainCount + 2;
    for (int j = 0; j < shelfCount; ++j) {
        const float s = storedScores[j];
        if (!(s > limit))
            continue;
        for (int gene = 0; gene < kGeneCount; ++gene)
            geneMappers[gene].AddToLevel(ShelfValue(j, gene), s);
    }
}

// The winner goes on the shelf when the target was loud enough, with the
// position it had when the interval began. Returns the column of the stored
// set, or 0 when nothing was stored.
template <bool kPremium>
int EvoWorld::ShelveWinner(int winner) noexcept
{
    if (!(shelfSize > 0 && winner != lastReseeded && sourcePeak > shelfThreshold))
        return 0;
    const std::size_t w = static_cast<std::size_t>(rowStride);
    const int slot = static_cast<int>(shelfStored % shelfSize);
    const float span = static_cast<float>(intervalSamples);
    shelf[static_cast<std::size_t>(slot)] = ShelfRecord{geneX[winner] - span * geneSpdX[winner],
                                                        geneY[winner] - span * geneSpdY[winner],
                                                        geneSpdX[winner],
                                                        geneSpdY[winner],
                                                        geneAmp[winner],
                                                        shelfStored};
    ++shelfStored;
    const int column = grainCount + 2 + slot;
    float levels = 0.0f;
    for (int band = 0; band < bandCount; ++band) {
        const float level = bandAmp[band * w + winner];
        bandAmp[band * w + column] = level;
        levels += level;
    }
    evalRow[column] = levels;
    if constexpr (kPremium)
        premiumRow[column] = 1.0f;
    return column;
}

// The first silent individual, other than the one re-seeded last, takes
// the genes of the best stored set.
void EvoWorld::ReseedFromShelf(int shelfCount, int record) noexcept
{
    if (shelfCount > 0) {
        for (int k = 0; k < grainCount; ++k) {
            if (evalRow[k] == 0.0f && k != lastReseeded) {
                float* const genes[kGeneCount] = {geneX, geneY, geneSpdX.get(), geneSpdY.get(),
                                                  geneAmp};
                for (int gene = 0; gene < kGeneCount; ++gene)
                    genes[gene][k] = ShelfValue(record, gene);
                lastReseeded = k;
                break;
            }
        }
    }
}

// When both selections agree, the winner holds the premium; a new holder
// takes it over from the last one.
void EvoWorld::PassPremium(Winners winners, int storedColumn) noexcept
{
    const int winner = winners.plain;
    if (winners.premium == winner) {
        premiumRow[winner] = premiumGain * bandScore[winner];
        if (premiumHolder != winner) {
            if (premiumColumn != 0)
                premiumRow[premiumColumn] +=
                    (static_cast<float>(premiumAge) - premiumRow[premiumColumn]) * 0.25f;
            if (premiumHolder != -1)
                premiumRow[premiumHolder] = 0.0f;
            premiumHolder = winner;
            premiumColumn = storedColumn;
            premiumAge = 0;
        }
    }
    if (premiumAge < INT_MAX)
        ++premiumAge;
}

// New genes for the silent individuals after the one last re-seeded, drawn
// from the tables that the shelf has shaped. The genes may take their draws
// in any order when forked, each draw whole.
void EvoWorld::RenewSilentGenes(MotionRandom& random) noexcept
{
    const int g = grainCount;
    const int firstRenewed = lastReseeded + 1;
    ForEachIndex(0, kGeneCount, genesForked, [&](int gene) {
        EvoGeneMapper& mapper = geneMappers[gene];
        mapper.Accumulate();
        for (int k = firstRenewed; k < g; ++k)
            if (evalRow[k] == 0.0f)
                mapper.values[k] = mapper.Draw(random.Draw());
    });
}

void EvoWorld::UpdateOnsetBoost() noexcept
{
    const float ratio = prevPeak == 0.0f ? 100.0f : sourcePeak / prevPeak;
    onsetBoost = ratio > onsetRatio ? onsetBase + 5.0f * sourcePeak : 1.0f;
    prevPeak = sourcePeak;
    sourcePeak = 0.0f;
}

void EvoWorld::DropQuietEvaluations() noexcept
{
    for (int k = 0; k < grainCount; ++k)
        if (!(evalRow[k] >= evalFloor))
            evalRow[k] = 0.0f;
}

void EvoWorld::FlushGainSmoothers() noexcept
{
    float* s1 = gainSmoother.state.get();
    float* s2 = gainSmoother.state2;
    for (int k = 0; k < grainCount; ++k) {
        if (s2[k] < gainSmoother.flushThreshold) {
            s1[k] = 0.0f;
            s2[k] = 0.0f;
        }
    }
}

} // namespace MOTION_OBJECTS
