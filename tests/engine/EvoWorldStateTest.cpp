// The evolutionary world's state as its build leaves it: interval and
// history sizes, the score rows, the band analysers' periods, box lengths,
// averaging lengths and work areas against stated figures; the gene
// mapper's levels, tables and draws, including the settings that leave a
// gene without levels or a level without width; the generators' sequence.

#include "engine/motion_objects/EvoGeneMapper.h"
#include "engine/motion_objects/EvoWorld.h"
#include "engine/motion_objects/MotionRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using MOTION_OBJECTS::EvoGeneMapper;
using MOTION_OBJECTS::EvoWorld;
using MOTION_OBJECTS::EvoWorldShape;
using MOTION_OBJECTS::MotionRandom;

// A world of one band whose unnamed fields, maxGainDb among them, are zeroed by the braces; tests
// change single fields afterwards.
EvoWorldShape Shape(int grains, int rate, float intervalMs, float initialTimeMs = 0.0f,
                    int shelfSize = 0)
{
    EvoWorldShape s{};
    s.grains = grains;
    s.bands = 1;
    s.shelfSize = shelfSize;
    s.samplingRate = rate;
    s.intervalMs = intervalMs;
    s.initialTimeMs = initialTimeMs;
    s.premium = 1.0f;
    s.premiumDecayMs = 10.0f;
    s.shelfThresholdDb = -90.0f;
    return s;
}

TEST(EvoWorldState, IntervalPhaseAndHistoryFigures)
{
    struct Case {
        int rate;
        float intervalMs;
        float initialTimeMs;
        int intervalSamples;
        int phase;
        int historyRows;
    };
    // The interval is rate x INTERVAL / 1000, so 48000 x 10 / 1000 = 480 samples. The phase is
    // what INITIAL_TIME leaves after whole intervals: 25 ms leaves 5 ms, or 240 samples, and 10 ms
    // leaves 0. The history has one row more than the interval, but at least 3.
    const Case cases[] = {
        {48000, 10.0f, 25.0f, 480, 240, 481},
        {48000, 10.0f, 5.0f, 480, 240, 481},
        {48000, 10.0f, 10.0f, 480, 0, 481},
        {48000, 25.0f, 12.0f, 1200, 576, 1201},
        // One sample per interval: the ring still holds a delay of two.
        {100, 10.0f, 0.0f, 1, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, INTERVAL " << c.intervalMs
                                        << ", INITIAL_TIME " << c.initialTimeMs);
        EvoWorld world;
        ASSERT_EQ(world.Allocate(Shape(2, c.rate, c.intervalMs, c.initialTimeMs)), 0);
        EXPECT_EQ(world.intervalSamples, c.intervalSamples);
        EXPECT_EQ(world.intervalPhase, c.phase);
        EXPECT_EQ(world.historyRows, c.historyRows);
        // Two individuals and two further columns make 4, already a multiple of four, so width and
        // stride agree here.
        EXPECT_EQ(world.historyStride, 4);
        EXPECT_EQ(world.historyWidth, 4);
        EXPECT_FLOAT_EQ(world.intervalMs, c.intervalMs);
    }
}

TEST(EvoWorldState, RateTooLowForAnIntervalIsRefused)
{
    // At 40 Hz an interval of 10 ms is 0.4 samples, which leaves no whole sample to count.
    for (const int rate : {0, 40, -48000}) {
        SCOPED_TRACE(rate);
        EvoWorld world;
        EXPECT_EQ(world.Allocate(Shape(1, rate, 10.0f)), -1);
    }
}

TEST(EvoWorldState, RowsPremiumsAndConstants)
{
    struct Case {
        int grains;
        int shelfSize;
        int rowStride;
    };
    // A row holds the individuals, two further columns and the shelf, rounded up to a multiple of
    // four: 3 + 2 + 10 = 15 gives 16, and 3 + 2 + 0 = 5 gives 8.
    const Case cases[] = {{1, 0, 4}, {3, 10, 16}, {2, 0, 4}, {3, 0, 8}, {100, 50, 152}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.grains << " individuals, shelf " << c.shelfSize);
        EvoWorld world;
        ASSERT_EQ(world.Allocate(Shape(c.grains, 48000, 10.0f, 0.0f, c.shelfSize)), 0);
        ASSERT_EQ(world.rowStride, c.rowStride);
        const std::size_t w = static_cast<std::size_t>(c.rowStride);
        // The five rows lie one after another in a single block, each one stride long, so a change
        // of their order or of the stride shows here.
        EXPECT_EQ(world.ampSum, world.bandAmp + w);
        EXPECT_EQ(world.bandScore, world.bandAmp + 2 * w);
        EXPECT_EQ(world.releaseRow, world.bandAmp + 3 * w);
        EXPECT_EQ(world.premiumRow, world.bandAmp + 4 * w);
        // The individuals and the two columns after them start without a premium, while shelf and
        // padding columns hold 1. With 3 individuals and no shelf, columns 0 to 4 are 0 and
        // columns 5 to 7 are 1.
        for (int k = 0; k < c.rowStride; ++k)
            EXPECT_EQ(world.premiumRow[k], k >= c.grains + 2 ? 1.0f : 0.0f) << "column " << k;
        // In both fields -1 means no individual, since 0 is a valid index.
        EXPECT_EQ(world.lastReseeded, -1);
        EXPECT_EQ(world.premiumHolder, -1);
        EXPECT_EQ(world.shelfSize, c.shelfSize);
        EXPECT_EQ(world.shelf != nullptr, c.shelfSize > 0);
        EXPECT_EQ(world.prevPeak, 1.0f);
        EXPECT_EQ(world.onsetBoost, 1.0f);
        EXPECT_EQ(world.evalFloor, 0.005f);
    }
}

TEST(EvoWorldState, PremiumGainDecayAndThresholds)
{
    EvoWorldShape s = Shape(2, 48000, 10.0f, 0.0f, 10);
    s.premium = 10.0f;
    s.premiumDecayMs = 565.0f;
    s.maxGainDb = 6.0f;
    s.shelfThresholdDb = -40.0f;
    EvoWorld world;
    ASSERT_EQ(world.Allocate(s), 0);
    EXPECT_EQ(world.premiumGain, 1.0f);
    EXPECT_NEAR(world.premiumDecay, 0.885, 0.0005);
    // The factor for one interval is chosen so that the premium falls to a thousandth over the
    // decay time: 0.001 to the power 10 / 565 is about 0.885. The two limits after it are decibels
    // turned into amplitudes, so 6 dB gives 10^(6/20) = 1.995 and -40 dB gives 0.01.
    EXPECT_FLOAT_EQ(world.premiumDecay, static_cast<float>(std::pow(0.001, 0.01 / 0.565)));
    EXPECT_FLOAT_EQ(world.maxGain, 1.9952623f);
    EXPECT_FLOAT_EQ(world.shelfThreshold, 0.01f);

    // A decay time of 0 would put a division by zero into the exponent; the factor must be 0, the
    // limit for ever shorter times.
    s.premiumDecayMs = 0.0f;
    EvoWorld noDecay;
    ASSERT_EQ(noDecay.Allocate(s), 0);
    EXPECT_EQ(noDecay.premiumDecay, 0.0f);
}

TEST(EvoWorldState, BandFigures)
{
    struct Case {
        int grains;
        float intervalMs;
        float freqHz;
        float width;
        int period;
        int boxLength;
        int sumLength;
        int workFloats;
    };
    // The period is rate / frequency cut to whole samples, so 440 Hz gives 109. The box length is
    // a third of period x WIDTH, cut, plus 1: 48 x 10 / 3 + 1 = 161. Averaging takes what three
    // boxes and one sample leave of the interval, 960 - 3 x 161 - 1 = 476, and is 0 where nothing
    // is left, as with 480 - 484. A work size of 0 in this table means that the total is not
    // compared.
    const Case cases[] = {
        {8, 10.0f, 1000.0f, 10.0f, 48, 161, 0, 11688},
        {8, 20.0f, 1000.0f, 10.0f, 48, 161, 476, 17436},
        {8, 10.0f, 440.0f, 4.0f, 109, 146, 41, 0},
        {1, 10.0f, 1000.0f, 6.0f, 48, 97, 188, 0},
        {1, 10.0f, 1000.0f, 15.0f, 48, 241, 0, 0},
        {1, 10.0f, 20000.0f, 1.0f, 2, 1, 476, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.freqHz << " Hz, WIDTH " << c.width << ", INTERVAL "
                                        << c.intervalMs << ", " << c.grains << " individuals");
        EvoWorld world;
        ASSERT_EQ(world.Allocate(Shape(c.grains, 48000, c.intervalMs)), 0);
        ASSERT_EQ(world.SetupBand(0, c.freqHz, c.width, 1.5f), 0);
        const DSP_OBJECTS::GaborFilter& band = world.bandAnalysers[0];
        EXPECT_EQ(band.period, c.period);
        EXPECT_EQ(band.boxLength, c.boxLength);
        EXPECT_EQ(band.sumLength, c.sumLength);
        EXPECT_EQ(band.channelCount, c.grains + 2);
        // Channels are padded to a multiple of four, so 8 individuals and two more, 10 in all,
        // take 12 floats. A stage row holds six such groups, 72 floats.
        const int stride = (c.grains + 2 + 3) / 4 * 4;
        EXPECT_EQ(band.channelStride, stride);
        EXPECT_EQ(band.stageStride, 6 * stride);
        EXPECT_EQ(world.bandWeight[0], 1.5f);

        // Levels grow with the sixth power of the box length, so the norm divides by it and the
        // floor is multiplied by it. Averaging puts a further square root of its length into the
        // norm but leaves the floor alone.
        const double k6 = std::pow(static_cast<double>(c.boxLength), 6);
        const double norm = c.sumLength > 0 ? 1.0 / k6 / std::sqrt(c.sumLength) : 1.0 / k6;
        EXPECT_DOUBLE_EQ(band.norm, norm);
        EXPECT_FLOAT_EQ(band.floorLevel, static_cast<float>(2.5e-9 * k6));

        // The work area: the sums and delay rows, then with an averaging
        // length the powers, their sums and the history.
        const long long head = band.energy - band.work.get();
        // For 8 individuals and a box of 161 this is 162 x 72 + 2 x 12 = 11688. An averaging
        // length of 476 adds 479 x 12 = 5748, which makes 17436.
        EXPECT_EQ(head, (c.boxLength + 1LL) * band.stageStride + 2LL * stride);
        EXPECT_EQ(band.boxOutput, band.work.get() + band.stageStride);
        EXPECT_EQ(band.energySum, band.energy + stride);
        if (c.workFloats > 0) {
            const long long tail = c.sumLength > 0 ? (c.sumLength + 3LL) * stride : 0;
            EXPECT_EQ(head + tail, c.workFloats);
        }
        // One period of cosines is followed by one of sines. The comparison is exact, so the angle
        // has to be worked out in double and rounded to float before the cosine or sine is taken.
        for (int i = 0; i < c.period; ++i) {
            const float angle = static_cast<float>(2.0 * 3.14159265358979 * i / c.period);
            EXPECT_EQ(band.oscTable[i], std::cos(angle));
            EXPECT_EQ(band.oscTable[c.period + i], std::sin(angle));
        }
    }
}

TEST(EvoWorldState, BandBeyondWhatTheRateCarriesIsRefused)
{
    EvoWorld world;
    ASSERT_EQ(world.Allocate(Shape(1, 8000, 10.0f)), 0);
    // 8000 / 20000 is 0.4, so the period would have no whole sample.
    EXPECT_EQ(world.SetupBand(0, 20000.0f, 1.0f, 1.0f), -1);
}

// ---------------------------------------------------------------------------
// Gene mapper

struct Gene {
    // Declared before the mapper, which is handed this storage, so that it is destroyed after the
    // mapper.
    std::vector<float> values = std::vector<float>(4, 0.0f);
    EvoGeneMapper mapper;

    Gene(int resolution, float minimum, float maximum, float smoothing)
    {
        EXPECT_EQ(mapper.Init(values.data(), resolution, minimum, maximum, smoothing, 1.0f), 0);
        mapper.ResetTable();
    }
};

TEST(EvoGeneMapper, LevelsOfValues)
{
    Gene g(10, 0.0f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(g.mapper.levelsPerUnit, 10.0f);
    EXPECT_FLOAT_EQ(g.mapper.levelStep, 0.1f);
    EXPECT_FLOAT_EQ(g.mapper.levelWeight, 0.1f);
    struct Case {
        float value;
        int level;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The level is the distance from the minimum times levelsPerUnit, cut to a whole number and
    // held within 0 to 9: 0.15 x 10 = 1.5 gives 1. The maximum itself would give 10 and is put
    // into level 9. Huge values and NaN have to be caught before the conversion, because C++
    // leaves converting them to an integer undefined.
    const Case cases[] = {{-5.0f, 0},    {0.0f, 0}, {0.05f, 0}, {0.15f, 1}, {0.95f, 9},
                          {0.99999f, 9}, {1.0f, 9}, {1e30f, 9}, {nan, 0},   {-1e30f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(g.mapper.LevelOf(c.value), c.level);
    }
}

TEST(EvoGeneMapper, TableResetSmoothingAndRunningSums)
{
    Gene g(4, 0.0f, 4.0f, 0.0f);
    g.mapper.AddToLevel(2.5f, 1.0f);
    // Each of the 4 levels starts at 1 / 4, and 2.5 falls into level 2, which becomes 1.25. The
    // three entries after the levels start at 0 and leave room for smoothing.
    const std::vector<float> reset = {0.25f, 0.25f, 1.25f, 0.25f, 0.0f, 0.0f, 0.0f};
    for (std::size_t j = 0; j < reset.size(); ++j)
        EXPECT_EQ(g.mapper.table[j], reset[j]) << j;
    g.mapper.Accumulate();
    // Without smoothing only the running sums change the table; the last three entries repeat the
    // total of 2.
    const std::vector<float> sums = {0.25f, 0.5f, 1.75f, 2.0f, 2.0f, 2.0f, 2.0f};
    for (std::size_t j = 0; j < sums.size(); ++j)
        EXPECT_EQ(g.mapper.table[j], sums[j]) << j;

    // Forwards, backwards, then running sums, against the same recurrence
    // written out.
    Gene s(4, 0.0f, 4.0f, 50.0f / 100.1f);
    s.mapper.AddToLevel(2.5f, 1.0f);
    std::vector<float> t(reset);
    const float a = 50.0f / 100.1f;
    float f = 0.0f;
    // The comparison below is exact, so the recurrence has to keep this order of float operations.
    // It runs over all seven entries, not just the four levels.
    for (float& x : t)
        x = f = f * a + x * (1.0f - a);
    // The backward pass starts from 0 again and carries nothing over from the forward one.
    f = 0.0f;
    for (auto it = t.rbegin(); it != t.rend(); ++it)
        *it = f = f * a + *it * (1.0f - a);
    for (std::size_t j = 1; j < t.size(); ++j)
        t[j] += t[j - 1];
    s.mapper.Accumulate();
    for (std::size_t j = 0; j < t.size(); ++j)
        EXPECT_EQ(s.mapper.table[j], t[j]) << j;
    EXPECT_GT(s.mapper.table[6], s.mapper.table[3]) << "the smoothing spills past the last level";
}

TEST(EvoGeneMapper, DrawsStayWithinTheirLevels)
{
    struct Case {
        int resolution;
        float minimum;
        float maximum;
        float smoothing;
        float u;
        float lowest;
        float highest;
    };
    // The tables get no added weight, so without smoothing the draws are spread evenly: with 10
    // levels over 0 to 1, a draw of 0.5 lies midway between 0 and 0.9, at 0.45. With no levels the
    // value is minimum + u x range, so 2 + 0.25 x 4 = 3.
    const Case cases[] = {
        // Never above one level below the maximum, even for a draw of 1.
        {10, 0.0f, 1.0f, 0.0f, 1.0f, 0.8999f, 0.9001f},
        {10, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {10, 0.0f, 1.0f, 0.999f, 1.0f, 0.0f, 0.9001f},
        {10, 0.0f, 1.0f, 0.0f, 0.5f, 0.44f, 0.46f},
        // A single level: with smoothing its lower edge; without it 0 / 0,
        // which also gives the lower edge.
        {1, 3.0f, 7.0f, 0.5f, 0.7f, 3.0f, 3.0f},
        {1, 3.0f, 7.0f, 0.0f, 0.7f, 3.0f, 3.0f},
        {1, 3.0f, 7.0f, 0.0f, 1.0f, 3.0f, 3.0f},
        // A range of width 0: the one value.
        {12000, 2.0f, 2.0f, 0.8f, 1.0f, 2.0f, 2.0f},
        {1, 2.0f, 2.0f, 0.0f, 0.3f, 2.0f, 2.0f},
        // No levels: the draw spread over the range.
        {0, 2.0f, 6.0f, 0.5f, 0.25f, 3.0f, 3.0f},
        {0, 2.0f, 6.0f, 0.0f, 1.0f, 6.0f, 6.0f},
        // Upside down: still between the two.
        {5, 5.0f, 1.0f, 0.0f, 1.0f, 1.0f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "RESO " << c.resolution << " " << c.minimum << ".." << c.maximum
                     << " smoothing " << c.smoothing << " u " << c.u);
        Gene g(c.resolution, c.minimum, c.maximum, c.smoothing);
        // Draw works on the running sums, so Accumulate has to come after the last added weight
        // and before the first draw.
        g.mapper.Accumulate();
        const float v = g.mapper.Draw(c.u);
        EXPECT_GE(v, c.lowest);
        EXPECT_LE(v, c.highest);
    }
}

// The running sum up to level i closes the interval that the halving maps
// onto i - 1, so a weighted level draws values one level below its own;
// with the top level thus out of reach, every value stays below maximum by
// one level.
TEST(EvoGeneMapper, WeightOnOneLevelDrawsTheLevelBelowIt)
{
    Gene g(100, 0.0f, 100.0f, 0.0f);
    g.mapper.AddToLevel(42.5f, 1000.0f);
    g.mapper.Accumulate();
    int inside = 0;
    // Level 42 holds 1000.01 of a total of 1001, so the other 99 levels share less than a
    // thousandth of it. Of the 101 evenly spaced draws only u = 0 and u = 1 may therefore miss the
    // weighted interval.
    for (int i = 0; i <= 100; ++i) {
        const float v = g.mapper.Draw(static_cast<float>(i) / 100.0f);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 99.0f);
        inside += v >= 41.0f && v <= 42.0f;
    }
    EXPECT_GE(inside, 99) << "all but the draws at the very ends fall in the weighted level";
}

TEST(EvoGeneMapper, TablesWithoutOrderStillGiveValuesInRange)
{
    Gene g(8, -1.0f, 1.0f, 0.0f);
    const float inf = std::numeric_limits<float>::infinity();
    g.mapper.AddToLevel(0.1f, inf);
    // Adding the two infinities gives NaN, so the running sums from level 6 on, at the latest,
    // compare false with everything and a search cannot rely on rising sums. The value must still
    // stay one level, 2 / 8 = 0.25, below the maximum.
    g.mapper.AddToLevel(0.5f, -inf);
    g.mapper.Accumulate();
    for (const float u : {0.0f, 0.3f, 1.0f}) {
        const float v = g.mapper.Draw(u);
        EXPECT_GE(v, -1.0f) << u;
        EXPECT_LE(v, 0.75f) << u;
    }
}

// ---------------------------------------------------------------------------
// Generators

// The sequence written out from its definition, in 64-bit arithmetic.
std::vector<float> ReferenceDraws(int count)
{
    std::uint64_t state = 928529388u;
    std::vector<float> u;
    for (int i = 0; i < count; ++i) {
        // The state itself decides how many steps, 1 to 4, lead to the next draw. The seed is
        // divisible by 4, so the first draw takes one step.
        const std::uint64_t steps = state % 4 + 1;
        // Adding 2^32 keeps the difference from going below zero for small states and does not
        // change the remainder. The product stays below 2^48, so 64 bits hold it.
        for (std::uint64_t s = 0; s < steps; ++s)
            state = (state * 65529u + (1ull << 32) - 116813153u) % (1ull << 32);
        u.push_back(static_cast<float>(static_cast<double>(state) / 4294967296.0));
    }
    return u;
}

TEST(MotionRandom, SequenceFromTheLibrarySeed)
{
    MotionRandom random;
    const std::vector<float> expected = ReferenceDraws(1000);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const float u = random.Draw();
        ASSERT_EQ(u, expected[i]) << "draw " << i;
        ASSERT_GE(u, 0.0f);
        // The bound includes 1: a state within 128 of 2^32 rounds up to 1.0 when it becomes a
        // float. This is why the mapper has to cope with a draw of exactly 1.
        ASSERT_LE(u, 1.0f);
    }
}

} // namespace
