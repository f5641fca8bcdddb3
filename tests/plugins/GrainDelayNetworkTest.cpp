// The networks of the grain-scanned delays (delay forest, delay grove,
// transforming delay) and of the bubbly delay, read back through the
// recording wrapper: reader and grain counts per load, the grains' start
// positions and speeds, the readers' pan gains and read positions, the
// walls, the recording, the feedback paths, and the bubbly delay's taps,
// grains, zones and sensor.

#include "EffectNetwork.h"

#include "plugins/varno1/EffectBuilders.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The objects every grain-scanned delay makes first, in creation order.
constexpr int kTable = 0, kClick = 1, kWorld = 2, kLeftWall = 3, kRightWall = 4, kMouseX = 5,
              kMouseY = 6;

// Expected figures of one grain-scanned delay, so that the shared tests can loop over the three
// builders. The readers array is indexed by load, 0 to 2. The grain count is readers times
// grainsPerReader: the transforming delay at load 2 has 50 × 2 = 100 grains.
struct DelayKind {
    const char* name;
    EffectBuilder builder;
    int readers[3];
    int grainsPerReader;
    float bufferMs;
    float leftReflectance, rightReflectance;
};

// The two reflectances multiply to 1 (1.189207 × 0.8408964), as do the 0.5 and 2.0 of the other
// two delays. Changing one without the other breaks that balance.
constexpr DelayKind kForest = {"forest", BuildDelayForest, {150, 250, 400}, 1,
                               3561.0f,  1.189207f,        0.8408964f};
constexpr DelayKind kGrove = {"grove", BuildDelayGrove, {36, 36, 36}, 1, 4505.0f, 0.5f, 2.0f};
// Two grains per reader: the switch test below relies on them being made in pairs, first and
// second grain of reader 0, then those of reader 1.
constexpr DelayKind kMorphing = {
    "transforming", BuildMorphingDelay, {24, 36, 50}, 2, 4505.0f, 0.5f, 2.0f};
constexpr DelayKind kGrainDelays[] = {kForest, kGrove, kMorphing};

// The parameters keep a bare pointer into the caller's vector, so that vector has to stay alive
// and unresized for as long as they are used. The tests therefore hold their tables in named
// locals.
BuildParams MonoFile(const std::vector<float>& table, int load = 1)
{
    BuildParams p = Live(load);
    p.table1 = table.data();
    p.table1Frames = static_cast<int>(table.size());
    p.table1Rate = 44100;
    return p;
}

// The same flat table read as two channels, one after the other: 4000 samples become 2000 frames,
// the first 2000 samples being one channel and the rest the other. Only the frame count differs
// from MonoFile, and it halves by integer division, so the table needs an even size.
BuildParams StereoFile(const std::vector<float>& table, int load = 1)
{
    BuildParams p = MonoFile(table, load);
    p.table1Frames = static_cast<int>(table.size() / 2);
    return p;
}

// The two output filters of a grain-scanned delay: the left one feeds the
// first AUDIO_SEND.
std::vector<int> OutputFilters(const Recorder& net)
{
    return net.OfClass(L"FILTER");
}

// Grain k's start x and x speed.
struct ScanStart {
    int k;
    // Kept as doubles so that the expected formulas are worked out in full precision and rounded
    // to float once, at the comparison.
    double x, speed;
};

// Here k counts within the given grain list and is not an object id; the id is looked up through
// that list. Callers need to have checked the list's size first, as the index is not tested here.
void ExpectScanStarts(const Recorder& net, const std::vector<int>& grains,
                      std::initializer_list<ScanStart> starts)
{
    for (const ScanStart& s : starts) {
        SCOPED_TRACE(s.k);
        const auto& g = net[grains[static_cast<std::size_t>(s.k)]];
        // EXPECT_FLOAT_EQ accepts a difference of up to 4 units in the last place, which leaves
        // room for a builder that evaluates the same formula in another order.
        EXPECT_FLOAT_EQ(g.floats.at(L"POS_X"), static_cast<float>(s.x));
        EXPECT_FLOAT_EQ(g.floats.at(L"SPD_X"), static_cast<float>(s.speed));
    }
}

// The other grain-delay tests address objects through kTable, kMouseX and the other fixed ids, so
// this order is their foundation. An object inserted early in a builder would make those ids point
// at the wrong objects.
TEST_F(EffectNetwork, GrainDelaysMakeTheirCommonObjectsFirst)
{
    for (const DelayKind& kind : kGrainDelays) {
        SCOPED_TRACE(kind.name);
        // The input is live because the two AUDIO_RECEIVE entries at the end of the list exist
        // only then; a file source puts a player in their place.
        Build(kind.builder, Live(0));
        const std::vector<std::wstring> first = {
            L"WAVETABLE_REC", L"M_CLICK",       L"LD_WORLD",      L"OT_REFLECTOR", L"OT_REFLECTOR",
            L"M_COORD_LINER", L"M_COORD_LINER", L"AUDIO_RECEIVE", L"AUDIO_RECEIVE"};
        for (std::size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(Net()[static_cast<int>(i)].key, first[i]) << i;
        // Both mouse objects have the same class, so only XY tells the horizontal one from the
        // vertical one.
        EXPECT_EQ(Net()[kMouseX].ints.at(L"XY"), 0);
        EXPECT_EQ(Net()[kMouseY].ints.at(L"XY"), 1);
        // The numbers 1 and 2 given to the two buttons come back as the two triggers of the
        // transforming delay's switch.
        EXPECT_EQ(Net()[kClick].ints.at(L"L_TRIGGER"), 1);
        EXPECT_EQ(Net()[kClick].ints.at(L"R_TRIGGER"), 2);
        const auto& table = Net()[kTable];
        EXPECT_EQ(table.floats.at(L"BUF_SIZE"), kind.bufferMs);
        EXPECT_EQ(table.floats.at(L"MASK_TIME"), 10.0f);
        EXPECT_EQ(table.ints.at(L"ACCURACY"), 0);

        // Both filters: x opens them from 200 Hz to 18200 Hz.
        const std::vector<int> filters = OutputFilters(Net());
        // An ASSERT rather than an EXPECT, because the indexing further down would run past the
        // end of a shorter list.
        ASSERT_EQ(filters.size(), 2u);
        for (const int f : filters) {
            // An input is a sum of gains times outputs plus constants, so FREQ is 18000 · x + 200;
            // at x = 0.5 that is 9200 Hz.
            EXPECT_EQ(Net().InputOf(f, L"FREQ").GainFrom(kMouseX, L"POS"), 18000.0f);
            EXPECT_EQ(Net().InputOf(f, L"FREQ").BaseSum(), 200.0f);
        }
        // The left filter's path ends in the first send.
        const std::vector<int> sends = Net().OfClass(L"AUDIO_SEND");
        ASSERT_EQ(sends.size(), 2u);
        // Ids grow in creation order, so this pins send, filter, send, filter: each send is made
        // before the filter whose signal ends in it. That is why filters[0] can be taken as the
        // left side everywhere below.
        EXPECT_LT(sends[0], filters[0]);
        EXPECT_LT(filters[0], sends[1]);
        EXPECT_LT(sends[1], filters[1]);
    }
}

// Each builder runs twice, first with live input and then with a mono file, to show that one kind
// of source replaces the other and both arrive at the recording table's INPUT.
TEST_F(EffectNetwork, GrainDelaysRecordSourceOneAsItComes)
{
    // Made outside the loop because the build parameters only point into it.
    const std::vector<float> mono = Table(3000, 1);
    for (const DelayKind& kind : kGrainDelays) {
        SCOPED_TRACE(kind.name);
        Build(kind.builder, Live());
        const std::vector<int> receivers = Net().OfClass(L"AUDIO_RECEIVE");
        ASSERT_EQ(receivers.size(), 2u);
        EXPECT_EQ(Net().Count(L"WAVETABLE_OSC"), 0);
        // Both live channels are summed into the one table, each with gain 4, while the file's
        // voice below enters with gain 1.
        for (const int r : receivers)
            EXPECT_EQ(Net().InputOf(kTable, L"INPUT").GainFrom(r, L"RECEIVE"), 4.0f);

        Build(kind.builder, MonoFile(mono));
        EXPECT_EQ(Net().Count(L"AUDIO_RECEIVE"), 0);
        const std::vector<int> players = Net().OfClass(L"WAVETABLE_OSC");
        ASSERT_EQ(players.size(), 1u);
        const auto& player = Net()[players[0]];
        EXPECT_EQ(player.bulk.at(L"TABLE"), mono);
        EXPECT_EQ(player.floats.at(L"BASE_PITCH"), 1000.0f);
        EXPECT_EQ(player.ints.at(L"SAMPLING_RATE"), 44100);
        ASSERT_EQ(player.children.size(), 1u);
        // The table's sound comes out of the player's child, so the connection to the recording is
        // checked on that child and not on the player.
        const int voice = player.children[0];
        EXPECT_EQ(Net()[voice].ints.at(L"TYPE"), 0);
        EXPECT_EQ(Net()[voice].ints.at(L"TRIGGER"), 0);
        // PITCH equals the BASE_PITCH of 1000 above, a ratio of 1, which keeps the file at its own
        // speed while it is recorded.
        EXPECT_EQ(Net().InputOf(voice, L"PITCH").BaseSum(), 1000.0f);
        EXPECT_EQ(Net().InputOf(kTable, L"INPUT").GainFrom(voice, L"OUTPUT"), 1.0f);
    }
}

// Checks what the three delays share at each load: reader and grain counts, the grains' limits,
// the pan gains and the two walls. Start positions that differ between the delays are left to the
// tests that follow.
TEST_F(EffectNetwork, GrainDelaysReadersGrainsAndWalls)
{
    for (const DelayKind& kind : kGrainDelays) {
        for (int load = 0; load <= 2; ++load) {
            SCOPED_TRACE(std::string(kind.name) + " at load " + std::to_string(load));
            Build(kind.builder, Live(load));
            const int readers = kind.readers[load];
            const std::vector<int> readerIds = Net().OfClass(L"WAVE_READER");
            const std::vector<int> grains = Net().OfClass(L"GRAIN");
            ASSERT_EQ(static_cast<int>(readerIds.size()), readers);
            ASSERT_EQ(static_cast<int>(grains.size()), readers * kind.grainsPerReader);
            // Comparing the whole list also pins the order and shows that the table has no
            // children besides the readers.
            EXPECT_EQ(Net()[kTable].children, readerIds);
            for (const int g : grains) {
                // Grains belong to the world and not to a reader; a reader follows its grain only
                // through its POSITION input.
                EXPECT_EQ(Net()[g].parent, kWorld);
                // With a fixed y of 0.1 and no y speed, the grains start out moving along x alone.
                // The walls reach from y = -1 to 2, so they span that height.
                EXPECT_EQ(Net()[g].floats.at(L"POS_Y"), 0.1f);
                EXPECT_EQ(Net()[g].floats.at(L"SPD_Y"), 0.0f);
                EXPECT_EQ(Net()[g].floats.at(L"AMP"), 1.0f);
                // Between the walls, drifting to the right; the delay
                // forest's last grains start up to 0.0195 inside the right
                // wall, which turns them back on the first sample.
                EXPECT_GE(Net()[g].floats.at(L"POS_X"), 0.1f);
                // Starts of the form 0.9195 · k / R + 0.1 stay below 1.0195 because k is at most R
                // - 1. At k = 147 of 150 that form gives 1.0011, just past the right wall's edge
                // at 1.0.
                EXPECT_LT(Net()[g].floats.at(L"POS_X"), 1.0195f);
                EXPECT_GT(Net()[g].floats.at(L"SPD_X"), 0.0f);
            }
            // Readers alternate in sign, spread over the panorama by k / R,
            // or by k / G in the transforming delay.
            const std::vector<int> filters = OutputFilters(Net());
            // A double, so that k / span below is not an integer division. In the transforming
            // delay it is twice the reader count: the last of 50 readers has p = 49 / 100 = 0.49,
            // so the left gains stay under half of the full 0.1.
            const double span = readers * kind.grainsPerReader;
            for (int k = 0; k < readers; ++k) {
                const int reader = readerIds[static_cast<std::size_t>(k)];
                const double sign = k % 2 == 0 ? 1.0 : -1.0;
                const double p = k / span;
                // The two gains of a reader add up to 0.1 in size and share its sign. Reader 75 of
                // 150 has p = 0.5 and an odd k, giving -0.05 on both sides. Floats near 0.1 lie
                // about 7.5e-9 apart, so 1e-8 allows for rounding and little else.
                EXPECT_NEAR(Net().InputOf(filters[0], L"INPUT").GainFrom(reader, L"OUTPUT"),
                            0.1 * sign * p, 1e-8);
                EXPECT_NEAR(Net().InputOf(filters[1], L"INPUT").GainFrom(reader, L"OUTPUT"),
                            0.1 * sign * (1.0 - p), 1e-8);
            }
            for (const int f : filters) {
                // Every reader counts as a term, even reader 0 whose left gain is 0, and nothing
                // else may enter the filters.
                EXPECT_EQ(Net().InputOf(f, L"INPUT").terms.size(),
                          static_cast<std::size_t>(readers));
                EXPECT_EQ(Net().InputOf(f, L"INPUT").BaseSum(), 0.0f);
            }

            // The walls were created before the grains and have lower ids, yet they stand last
            // among the world's children, left before right. In the bubbly delay the zones come
            // before the grains instead.
            EXPECT_EQ(Net()[kWorld].children.back(), kRightWall);
            EXPECT_EQ(Net()[kWorld].children[Net()[kWorld].children.size() - 2], kLeftWall);
            struct Wall {
                int id;
                float reflectance, left, right;
            };
            // The left wall fills x from -1 to 0 and the right one x from 1 to 2, which leaves 0
            // to 1 free for the grains.
            for (const Wall& wall : {Wall{kLeftWall, kind.leftReflectance, -1.0f, 0.0f},
                                     Wall{kRightWall, kind.rightReflectance, 1.0f, 2.0f}}) {
                const auto& zone = Net()[wall.id];
                // REFLECTANCE and GAIN are inputs that could take a signal, so they are read as
                // the constant part of an input, unlike the plain properties below.
                EXPECT_EQ(Net().InputOf(wall.id, L"REFLECTANCE").BaseSum(), wall.reflectance);
                EXPECT_EQ(Net().InputOf(wall.id, L"GAIN").BaseSum(), 1.0f);
                EXPECT_EQ(zone.ints.at(L"DIRECTION"), 1);
                EXPECT_EQ(zone.floats.at(L"LIMIT_SPEED"), 20000.0f);
                EXPECT_EQ(zone.floats.at(L"TOP"), -1.0f);
                EXPECT_EQ(zone.floats.at(L"BOTTOM"), 2.0f);
                EXPECT_EQ(zone.floats.at(L"LEFT"), wall.left);
                EXPECT_EQ(zone.floats.at(L"RIGHT"), wall.right);
            }
        }
    }
}

// Load 0 only, so the expected values are written out for 150 readers; the divisor 22500 is 150²
// and 21904 is 148².
TEST_F(EffectNetwork, DelayForestGrainsAndReadPositions)
{
    Build(BuildDelayForest, Live(0));
    const std::vector<int> readers = Net().OfClass(L"WAVE_READER");
    const std::vector<int> grains = Net().OfClass(L"GRAIN");
    ASSERT_EQ(grains.size(), 150u);
    // The listed grains fall into three families by k modulo 3, with x spans of 0.9195, 0.7195 and
    // 0.0195. Checking the first and last members shows both the offset and the slope: grain 2
    // gives 0.0195 · 2 / 150 + 0.1 = 0.10026.
    ExpectScanStarts(Net(), grains,
                     {{0, 0.1, 0.2},
                      {1, 0.11 + 0.7195 / 150, 0.4 + 0.1717 / 22500},
                      {2, 0.10026, 0.81},
                      {3, 0.9195 * 3 / 150 + 0.1, 0.015 * 9 / 22500 + 0.2},
                      {148, 0.7195 * 148 / 150 + 0.11, 0.1717 * 21904 / 22500 + 0.4},
                      {149, 0.0195 * 149 / 150 + 0.1, 0.81}});
    // Reader 0 enters only the right filter.
    const std::vector<int> filters = OutputFilters(Net());
    // Reader 0 has p = 0, so its left gain vanishes and its right gain is the full 0.1.
    EXPECT_EQ(Net().InputOf(filters[0], L"INPUT").terms[0].gain, 0.0f);
    EXPECT_EQ(Net().InputOf(filters[1], L"INPUT").terms[0].gain, 0.1f);
    for (std::size_t k = 0; k < readers.size(); ++k) {
        const auto& position = Net().InputOf(readers[k], L"POSITION");
        ASSERT_EQ(position.terms.size(), 1u);
        // Reader k follows grain k, one to one, at 3342 · x + 1.31. A grain starting at x = 0.1
        // reads at 335.51 and one at x = 1 at 3343.31, against a BUF_SIZE of 3561.
        EXPECT_EQ(position.GainFrom(grains[k], L"POS_X"), 3342.0f);
        EXPECT_EQ(position.BaseSum(), 1.31f);
    }
    // A resonant low pass whose Q follows y, one compressor per side, and
    // the feedback from the left filter.
    for (const int f : filters) {
        EXPECT_EQ(Net()[f].ints.at(L"TYPE"), 0);
        // Q is 20 · y + 1, so it runs from 1 to 21 as y goes from 0 to 1.
        EXPECT_EQ(Net().InputOf(f, L"Q").GainFrom(kMouseY, L"POS"), 20.0f);
        EXPECT_EQ(Net().InputOf(f, L"Q").BaseSum(), 1.0f);
    }
    const std::vector<int> comps = Net().OfClass(L"COMPRESSOR");
    ASSERT_EQ(comps.size(), 2u);
    for (const int c : comps) {
        const auto& comp = Net()[c];
        EXPECT_EQ(comp.floats.at(L"THRESHOLD"), -8.0f);
        EXPECT_EQ(comp.floats.at(L"RATIO"), 100.0f);
        EXPECT_EQ(comp.ints.at(L"TYPE"), 0);
        EXPECT_EQ(comp.ints.at(L"LINK"), 1);
        EXPECT_EQ(comp.floats.at(L"ATTACK"), 2.0f);
        EXPECT_EQ(comp.floats.at(L"RELEASE"), 30.0f);
        EXPECT_EQ(comp.floats.at(L"LOOKAHEAD"), 2.0f);
        // One element per compressor, so each side has a compressor of its own. The grove below
        // has two elements in each, one for either side.
        ASSERT_EQ(comp.children.size(), 1u);
    }
    const std::vector<int> sends = Net().OfClass(L"AUDIO_SEND");
    const std::vector<int> elements = Net().OfClass(L"COMP_ELEMENT");
    for (std::size_t side = 0; side < 2; ++side) {
        EXPECT_EQ(Net().InputOf(elements[side], L"INPUT").GainFrom(filters[side], L"OUTPUT"), 1.0f);
        EXPECT_EQ(Net().InputOf(sends[side], L"SEND").GainFrom(elements[side], L"OUTPUT"), 1.0f);
    }
    // The feedback is inverted and taken before the compressor. The right filter's gain of 0 pins
    // that only the left side returns to the table.
    EXPECT_EQ(Net().InputOf(kTable, L"INPUT").GainFrom(filters[0], L"OUTPUT"), -0.15f);
    EXPECT_EQ(Net().InputOf(kTable, L"INPUT").GainFrom(filters[1], L"OUTPUT"), 0.0f);
}

// The grove ignores the load in its counts, so the same 36 grains and the same start values are
// expected at all three loads.
TEST_F(EffectNetwork, DelayGroveGrainsFeedbackAndCompressors)
{
    for (int load = 0; load <= 2; ++load) {
        SCOPED_TRACE(load);
        Build(BuildDelayGrove, Live(load));
        const std::vector<int> grains = Net().OfClass(L"GRAIN");
        const std::vector<int> readers = Net().OfClass(L"WAVE_READER");
        ASSERT_EQ(grains.size(), 36u);
        // The samples sit on both sides of the middle, where the formulas change: grain 17 still
        // has the 0.9195 span, while grain 18 starts at 0.2195 · 18 / 36 + 0.11 = 0.21975 with the
        // fixed speed 0.17.
        ExpectScanStarts(Net(), grains,
                         {{0, 0.1, 0.11},
                          {17, 0.9195 * 17 / 36 + 0.1, 0.11 + 0.17 / 36},
                          {18, 0.21975, 0.17},
                          {35, 0.2195 * 35 / 36 + 0.11, 0.17}});
        for (std::size_t k = 0; k < readers.size(); ++k) {
            EXPECT_EQ(Net().InputOf(readers[k], L"POSITION").GainFrom(grains[k], L"POS_X"),
                      4500.0f);
            EXPECT_EQ(Net().InputOf(readers[k], L"POSITION").BaseSum(), 0.0f);
        }
    }

    // Feedback: both channels after the first compressor, times mouse y,
    // inverted with gain 7.
    const int matrix = Net().OfClass(L"AM_MATRIX")[0];
    // From here on the network under test is the one left by the loop's last Build, at load 2.
    ASSERT_EQ(Net()[matrix].children.size(), 2u);
    const int carrier = Net()[matrix].children[0], modulator = Net()[matrix].children[1];
    EXPECT_EQ(Net()[carrier].key, L"AM_CARRIER");
    EXPECT_EQ(Net()[modulator].ints.at(L"MODE"), 0);
    EXPECT_EQ(Net().InputOf(modulator, L"INPUT").GainFrom(kMouseY, L"POS"), 1.0f);
    // With the carrier scaled by mouse y, the return gain is -7 · y: nothing at y = 0 and -3.5 at
    // y = 0.5.
    EXPECT_EQ(Net().InputOf(kTable, L"INPUT").GainFrom(carrier, L"OUTPUT"), -7.0f);

    const std::vector<int> comps = Net().OfClass(L"COMPRESSOR");
    ASSERT_EQ(comps.size(), 2u);
    struct Comp {
        float threshold, ratio, attack, release, lookahead;
    };
    // Two compressors in series, listed in creation order; the first has the lower threshold and
    // the second the higher ratio.
    const Comp settings[] = {{-12.0f, 10.0f, 3.0f, 40.0f, 2.5f},
                             {-3.0f, 100.0f, 1.5f, 20.0f, 1.5f}};
    for (std::size_t c = 0; c < 2; ++c) {
        const auto& comp = Net()[comps[c]];
        EXPECT_EQ(comp.floats.at(L"THRESHOLD"), settings[c].threshold);
        EXPECT_EQ(comp.floats.at(L"RATIO"), settings[c].ratio);
        EXPECT_EQ(comp.ints.at(L"TYPE"), 0);
        EXPECT_EQ(comp.ints.at(L"LINK"), 1);
        EXPECT_EQ(comp.floats.at(L"ATTACK"), settings[c].attack);
        EXPECT_EQ(comp.floats.at(L"RELEASE"), settings[c].release);
        EXPECT_EQ(comp.floats.at(L"LOOKAHEAD"), settings[c].lookahead);
        ASSERT_EQ(comp.children.size(), 2u);
    }
    const std::vector<int> filters = OutputFilters(Net());
    const std::vector<int> sends = Net().OfClass(L"AUDIO_SEND");
    for (std::size_t side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        const int f = filters[side];
        // Child 0 of each compressor is the left element and child 1 the right one, in step with
        // the order of the filters and sends.
        const int first = Net()[comps[0]].children[side], second = Net()[comps[1]].children[side];
        EXPECT_EQ(Net()[f].ints.at(L"TYPE"), 2);
        // No terms at all means that the mouse does not reach Q here; y drives the feedback
        // instead.
        EXPECT_EQ(Net().InputOf(f, L"Q").terms.size(), 0u);
        EXPECT_EQ(Net().InputOf(f, L"Q").BaseSum(), 0.5f);
        EXPECT_EQ(Net().InputOf(first, L"INPUT").GainFrom(f, L"OUTPUT"), 1.0f);
        // The first compressor's output splits: it enters the feedback carrier, where both sides
        // are summed, and also goes on to the second compressor. The feedback therefore misses the
        // second compressor and the 0.9 output gain.
        EXPECT_EQ(Net().InputOf(carrier, L"INPUT").GainFrom(first, L"OUTPUT"), 1.0f);
        EXPECT_EQ(Net().InputOf(second, L"INPUT").GainFrom(first, L"OUTPUT"), 1.0f);
        EXPECT_EQ(Net().InputOf(sends[side], L"SEND").GainFrom(second, L"OUTPUT"), 0.9f);
    }
}

TEST_F(EffectNetwork, TransformingDelaySwitchesEachReaderBetweenTwoGrains)
{
    // Load 2 gives 50 readers with 100 grains, which is where the divisor 100 in the formulas
    // below comes from.
    Build(BuildMorphingDelay, Live(2));
    const std::vector<int> readers = Net().OfClass(L"WAVE_READER");
    const std::vector<int> grains = Net().OfClass(L"GRAIN");
    const std::vector<int> switches = Net().OfClass(L"SWITCH");
    ASSERT_EQ(readers.size(), 50u);
    ASSERT_EQ(grains.size(), 100u);
    ASSERT_EQ(switches.size(), 1u);
    const int changeOver = switches[0];
    const std::vector<int>& elements = Net()[changeOver].children;
    ASSERT_EQ(elements.size(), 50u);
    EXPECT_EQ(Net().Count(L"SWITCH_ELEMENT"), 50);
    // The keys are spelt TIRGGER here and must match the builder's spelling letter for letter, or
    // the lookup finds nothing.
    EXPECT_EQ(Net()[changeOver].ints.at(L"TIRGGER_A"), 1);
    EXPECT_EQ(Net()[changeOver].ints.at(L"TIRGGER_B"), 2);
    // The change-over time is 1000 · y with no constant part, so it is 0 at y = 0.
    EXPECT_EQ(Net().InputOf(changeOver, L"DECAY_TIME").GainFrom(kMouseY, L"POS"), 1000.0f);
    EXPECT_EQ(Net().InputOf(changeOver, L"DECAY_TIME").BaseSum(), 0.0f);

    // Reader 1's second grain starts at 0.213 / 100 + 0.11.
    EXPECT_FLOAT_EQ(Net()[grains[3]].floats.at(L"POS_X"), 0.11213f);
    for (std::size_t k = 0; k < readers.size(); ++k) {
        SCOPED_TRACE(k);
        // Grains are made in pairs, so reader k owns grains 2k and 2k + 1: reader 1 has grains 2
        // and 3.
        const int first = grains[2 * k], second = grains[2 * k + 1];
        // The element sits between the reader and its two grains.
        EXPECT_LT(readers[k], elements[k]);
        EXPECT_LT(elements[k], first);
        const double kk = static_cast<double>(k);
        EXPECT_FLOAT_EQ(Net()[first].floats.at(L"POS_X"),
                        static_cast<float>(0.9195 * kk / 100 + 0.1));
        EXPECT_FLOAT_EQ(Net()[first].floats.at(L"SPD_X"),
                        static_cast<float>(0.13 * kk / 100 + 0.11));
        // The division k / 2 is meant to be an integer one, as it puts neighbouring readers in
        // pairs. Readers 4 and 5 share the step 2 · 1.4195 and differ by 0.213, which gives
        // 0.13839 and 0.14052.
        EXPECT_FLOAT_EQ(Net()[second].floats.at(L"POS_X"),
                        static_cast<float>(((k / 2) * 1.4195 + (k % 2) * 0.213) / 100 + 0.11));
        EXPECT_EQ(Net()[second].floats.at(L"SPD_X"), 0.07f);
        EXPECT_EQ(Net().InputOf(elements[k], L"INPUT_A").GainFrom(first, L"POS_X"), 4500.0f);
        EXPECT_EQ(Net().InputOf(elements[k], L"INPUT_B").GainFrom(second, L"POS_X"), 4500.0f);
        // The factor 4500 is already applied at the switch inputs, so the reader takes the
        // element's output with gain 1.
        EXPECT_EQ(Net().InputOf(readers[k], L"POSITION").GainFrom(elements[k], L"OUTPUT"), 1.0f);
        EXPECT_EQ(Net().InputOf(readers[k], L"POSITION").BaseSum(), 0.0f);
    }
    // Band passes of fixed Q; the feedback comes from the left compressor.
    const std::vector<int> filters = OutputFilters(Net());
    for (const int f : filters) {
        EXPECT_EQ(Net()[f].ints.at(L"TYPE"), 2);
        EXPECT_EQ(Net().InputOf(f, L"Q").BaseSum(), 0.5f);
    }
    const std::vector<int> elementsOut = Net().OfClass(L"COMP_ELEMENT");
    ASSERT_EQ(elementsOut.size(), 2u);
    // Unlike the forest, the feedback is taken after the compressor; the zero below rules out a
    // second path straight from the filter.
    EXPECT_EQ(Net().InputOf(kTable, L"INPUT").GainFrom(elementsOut[0], L"OUTPUT"), -0.15f);
    EXPECT_EQ(Net().InputOf(kTable, L"INPUT").GainFrom(filters[0], L"OUTPUT"), 0.0f);
}

// The bubbly delay's objects made before its grains, in creation order.
constexpr int kBubbleMouseX = 1, kBubbleMouseY = 2;

// The bubbly delay repeats one chain per grain: a delay tap, an amplitude matrix scaled by the
// grain's INV_SENSE, a band pass steered by the grain's position, and a share in each side of the
// first compressor. The counts must match so that index k picks the same chain in every list.
TEST_F(EffectNetwork, BubbleDelayTapsAndGrains)
{
    struct Row {
        int load, grains;
    };
    for (const Row& row : {Row{0, 24}, Row{1, 40}, Row{2, 60}}) {
        SCOPED_TRACE(row.load);
        Build(BuildBubbleDelay, Live(row.load));
        const std::vector<int> taps = Net().OfClass(L"DELAY_TAP_C");
        const std::vector<int> grains = Net().OfClass(L"GRAIN");
        const std::vector<int> filters = Net().OfClass(L"FILTER");
        const std::vector<int> matrices = Net().OfClass(L"AM_MATRIX");
        ASSERT_EQ(static_cast<int>(taps.size()), row.grains);
        ASSERT_EQ(static_cast<int>(grains.size()), row.grains);
        ASSERT_EQ(static_cast<int>(filters.size()), row.grains);
        ASSERT_EQ(static_cast<int>(matrices.size()), row.grains);
        const int line = Net().OfClass(L"DELAY_BODY")[0];
        // Tap times are 400 · r + 1 with r below 1, so they stay under 401. The longest at load 2,
        // for k = 59 of 60, is about 387.8.
        EXPECT_EQ(Net()[line].floats.at(L"MAX_TIME"), 401.0f);
        EXPECT_EQ(Net()[line].children, taps);
        const std::vector<int> elements = Net().OfClass(L"COMP_ELEMENT");
        // Two compressors with two elements each; elements 0 and 1 are the left and right inputs
        // of the first.
        ASSERT_EQ(elements.size(), 4u);
        const double n = row.grains;
        for (int k = 0; k < row.grains; ++k) {
            SCOPED_TRACE(k);
            const std::size_t i = static_cast<std::size_t>(k);
            // Both factors start at 0 and stay below 1, because k is at most n - 1 and k % 3 + 1
            // at most 3. For k = 1 of 24, a = 2 / 24 / 3 = 0.02778 and r = 1 / 576. Since n is a
            // double, neither quotient is cut to an integer.
            const double a = k * (k % 3 + 1) / n / 3, r = k * k / (n * n);
            const auto& g = Net()[grains[i]];
            EXPECT_FLOAT_EQ(g.floats.at(L"POS_X"), static_cast<float>(0.731 * a + 0.2));
            EXPECT_FLOAT_EQ(g.floats.at(L"POS_Y"), static_cast<float>(0.5 * r + 0.41));
            EXPECT_FLOAT_EQ(g.floats.at(L"SPD_X"), static_cast<float>(1.731 * a + 0.012));
            EXPECT_FLOAT_EQ(g.floats.at(L"SPD_Y"), static_cast<float>(1.812 * r + 0.341));
            EXPECT_EQ(g.floats.count(L"AMP"), 0u) << "AMP keeps its default";
            EXPECT_FLOAT_EQ(Net()[taps[i]].floats.at(L"TIME"), static_cast<float>(400 * r + 1));
            // The taps do not feed back on their own; the feedback runs through the line's INPUT.
            EXPECT_EQ(Net()[taps[i]].floats.at(L"FEED_BACK"), 0.0f);

            const int carrier = Net()[matrices[i]].children[0];
            const int modulator = Net()[matrices[i]].children[1];
            EXPECT_EQ(Net()[modulator].ints.at(L"MODE"), 0);
            EXPECT_EQ(Net().InputOf(carrier, L"INPUT").GainFrom(taps[i], L"OUTPUT"), 1.0f);
            EXPECT_EQ(Net().InputOf(modulator, L"INPUT").GainFrom(grains[i], L"INV_SENSE"), 1.0f);
            const int f = filters[i];
            EXPECT_EQ(Net()[f].ints.at(L"TYPE"), 2);
            EXPECT_EQ(Net().InputOf(f, L"INPUT").GainFrom(carrier, L"OUTPUT"), 1.0f);
            // The band's centre is 10000 · x + 100 and its Q is 40 · y + 2.25. Grain 0, starting
            // at (0.2, 0.41), gives 2100 Hz and a Q of 18.65.
            EXPECT_EQ(Net().InputOf(f, L"FREQ").GainFrom(grains[i], L"POS_X"), 10000.0f);
            EXPECT_EQ(Net().InputOf(f, L"FREQ").BaseSum(), 100.0f);
            EXPECT_EQ(Net().InputOf(f, L"Q").GainFrom(grains[i], L"POS_Y"), 40.0f);
            EXPECT_EQ(Net().InputOf(f, L"Q").BaseSum(), 2.25f);
            // The pan runs through four places, left to right 0:4, 1:3, 2:2 and 3:1, and then
            // repeats. The two gains add up to 4 for each grain.
            EXPECT_EQ(Net().InputOf(elements[0], L"INPUT").GainFrom(f, L"OUTPUT"),
                      static_cast<float>(k % 4));
            EXPECT_EQ(Net().InputOf(elements[1], L"INPUT").GainFrom(f, L"OUTPUT"),
                      static_cast<float>(4 - k % 4));
        }
    }

    // The figures at load 0.
    Build(BuildBubbleDelay, Live(0));
    const std::vector<int> taps = Net().OfClass(L"DELAY_TAP_C");
    const std::vector<int> grains = Net().OfClass(L"GRAIN");
    // Numbers written out by hand, so they do not lean on the a and r formulas used in the loop:
    // 400 / 576 + 1 = 1.694444.
    EXPECT_NEAR(Net()[taps[1]].floats.at(L"TIME"), 1.694444, 1e-6);
    EXPECT_NEAR(Net()[taps[2]].floats.at(L"TIME"), 3.777778, 1e-6);
    EXPECT_NEAR(Net()[taps[23]].floats.at(L"TIME"), 400.0 * 529 / 576 + 1, 1e-4);
    const auto& g0 = Net()[grains[0]];
    // For k = 0 the scaled parts vanish and only the constants remain, so exact equality holds.
    EXPECT_EQ(g0.floats.at(L"POS_X"), 0.2f);
    EXPECT_EQ(g0.floats.at(L"POS_Y"), 0.41f);
    EXPECT_EQ(g0.floats.at(L"SPD_X"), 0.012f);
    EXPECT_EQ(g0.floats.at(L"SPD_Y"), 0.341f);
    const auto& g1 = Net()[grains[1]];
    EXPECT_NEAR(g1.floats.at(L"POS_X"), 0.2203056, 1e-7);
    EXPECT_NEAR(g1.floats.at(L"POS_Y"), 0.410868, 1e-6);
    EXPECT_NEAR(g1.floats.at(L"SPD_X"), 0.0600833, 1e-7);
    EXPECT_NEAR(g1.floats.at(L"SPD_Y"), 0.3441458, 1e-7);
    EXPECT_NEAR(Net()[grains[2]].floats.at(L"POS_X"), 0.2609167, 1e-7);
    EXPECT_NEAR(Net()[grains[2]].floats.at(L"POS_Y"), 0.4134722, 1e-7);
}

TEST_F(EffectNetwork, BubbleDelayBoxStirrerAndSensor)
{
    Build(BuildBubbleDelay, Live(1));
    const int world = Net().OfClass(L"LD_WORLD")[0];
    const int sensor = Net().OfClass(L"SENSOR")[0];
    // The sensor is created straight after the world, so its id is lower than those of the zones,
    // although it stands behind them in the world's child list.
    EXPECT_EQ(sensor, world + 1);
    const std::vector<int> walls = Net().OfClass(L"OT_REFLECTOR");
    const std::vector<int> stirrers = Net().OfClass(L"PERI_REFLECTOR");
    ASSERT_EQ(walls.size(), 4u);
    ASSERT_EQ(stirrers.size(), 1u);
    // Zones appended in creation order, the sensor after them, then the
    // grains.
    const std::vector<int>& children = Net()[world].children;
    // Four walls, one stirrer and the sensor, then the 40 grains of load 1.
    ASSERT_EQ(children.size(), 6u + 40u);
    EXPECT_EQ(std::vector<int>(children.begin(), children.begin() + 6),
              (std::vector<int>{walls[0], walls[1], walls[2], walls[3], stirrers[0], sensor}));

    struct Zone {
        int id, direction;
        float reflectance, top, bottom, left, right;
    };
    // The walls form a frame around the unit square: above, below, left and right, each reaching
    // out to -1 or 2. The stirrer is a box inside it. Opposite walls multiply to 0.9 and 0.896,
    // not to 1 as in the grain-scanned delays.
    const Zone zones[] = {
        {walls[0], 0, 2.0f, -1.0f, 0.0f, -1.0f, 2.0f},
        {walls[1], 0, 0.45f, 1.0f, 2.0f, -1.0f, 2.0f},
        {walls[2], 1, 0.224f, -1.0f, 2.0f, -1.0f, 0.0f},
        {walls[3], 1, 4.0f, -1.0f, 2.0f, 1.0f, 2.0f},
        {stirrers[0], 2, 6.0f, 0.231f, 0.73f, 0.27f, 0.81f},
    };
    for (const Zone& z : zones) {
        SCOPED_TRACE(z.id);
        const auto& zone = Net()[z.id];
        // Direction 0 goes with the walls above and below, 1 with those at the sides, and 2 with
        // the stirrer.
        EXPECT_EQ(zone.ints.at(L"DIRECTION"), z.direction);
        EXPECT_EQ(Net().InputOf(z.id, L"REFLECTANCE").BaseSum(), z.reflectance);
        EXPECT_EQ(Net().InputOf(z.id, L"GAIN").BaseSum(), 1.0f);
        EXPECT_EQ(zone.floats.at(L"LIMIT_SPEED"), 100.0f);
        EXPECT_EQ(zone.floats.at(L"TOP"), z.top);
        EXPECT_EQ(zone.floats.at(L"BOTTOM"), z.bottom);
        EXPECT_EQ(zone.floats.at(L"LEFT"), z.left);
        EXPECT_EQ(zone.floats.at(L"RIGHT"), z.right);
    }
    for (const int w : walls)
        EXPECT_EQ(Net()[w].ints.at(L"GAIN_TYPE"), 0);
    EXPECT_EQ(Net()[stirrers[0]].ints.at(L"TRIGGER"), 1);
    EXPECT_EQ(Net().InputOf(stirrers[0], L"INTERVAL").BaseSum(), -3.5f);

    EXPECT_EQ(Net()[sensor].ints.at(L"FUNCTION_TYPE"), 1);
    EXPECT_EQ(Net()[sensor].floats.at(L"SCALE"), 15.0f);
    // Gain 1 puts the sensor at the mouse position unscaled, in the same coordinates as the
    // grains.
    EXPECT_EQ(Net().InputOf(sensor, L"POS_X").GainFrom(kBubbleMouseX, L"POS"), 1.0f);
    EXPECT_EQ(Net().InputOf(sensor, L"POS_Y").GainFrom(kBubbleMouseY, L"POS"), 1.0f);
    EXPECT_EQ(Net()[kBubbleMouseX].ints.at(L"XY"), 0);
    EXPECT_EQ(Net()[kBubbleMouseY].ints.at(L"XY"), 1);
}

// Runs the same checks for live input and for a stereo file, since everything after the delay
// line's INPUT has to be alike for both.
TEST_F(EffectNetwork, BubbleDelayInputOutputsAndFeedback)
{
    const std::vector<float> stereo = Table(2000, 2);
    struct Row {
        bool file;
        const wchar_t* sourceKey;
        const wchar_t* sourceProp;
        float gain;
    };
    // Live channels enter with gain 2 and file channels with gain 1. A file's sound is taken from
    // the players' WT_OSC_OUT objects, so the key and the property name differ along with the
    // gain.
    for (const Row& row : {Row{false, L"AUDIO_RECEIVE", L"RECEIVE", 2.0f},
                           Row{true, L"WT_OSC_OUT", L"OUTPUT", 1.0f}}) {
        SCOPED_TRACE(row.file);
        Build(BuildBubbleDelay, row.file ? StereoFile(stereo, 0) : Live(0));
        const int line = Net().OfClass(L"DELAY_BODY")[0];
        const std::vector<int> sources = Net().OfClass(row.sourceKey);
        ASSERT_EQ(sources.size(), 2u);
        EXPECT_EQ(Net().Count(row.file ? L"AUDIO_RECEIVE" : L"WAVETABLE_OSC"), 0);
        for (const int s : sources)
            EXPECT_EQ(Net().InputOf(line, L"INPUT").GainFrom(s, row.sourceProp), row.gain);
        if (row.file) {
            const std::vector<int> players = Net().OfClass(L"WAVETABLE_OSC");
            // The file holds its channels one after the other, so the first player gets samples 0
            // to 1999 and the second the remaining 2000.
            EXPECT_EQ(Net()[players[0]].bulk.at(L"TABLE"),
                      std::vector<float>(stereo.begin(), stereo.begin() + 2000));
            EXPECT_EQ(Net()[players[1]].bulk.at(L"TABLE"),
                      std::vector<float>(stereo.begin() + 2000, stereo.end()));
        }

        const std::vector<int> comps = Net().OfClass(L"COMPRESSOR");
        ASSERT_EQ(comps.size(), 2u);
        struct Comp {
            float threshold, ratio;
            int type;
            float attack, release, lookahead;
        };
        // The settings differ in TYPE too: the first compressor uses 1 and the second 0, so
        // swapping the two would show up here.
        const Comp settings[] = {{-30.0f, 8.0f, 1, 3.0f, 40.0f, 3.0f},
                                 {-8.0f, 20.0f, 0, 1.0f, 25.0f, 1.0f}};
        for (std::size_t c = 0; c < 2; ++c) {
            const auto& comp = Net()[comps[c]];
            EXPECT_EQ(comp.floats.at(L"THRESHOLD"), settings[c].threshold);
            EXPECT_EQ(comp.floats.at(L"RATIO"), settings[c].ratio);
            EXPECT_EQ(comp.ints.at(L"TYPE"), settings[c].type);
            EXPECT_EQ(comp.ints.at(L"LINK"), 1);
            EXPECT_EQ(comp.floats.at(L"ATTACK"), settings[c].attack);
            EXPECT_EQ(comp.floats.at(L"RELEASE"), settings[c].release);
            EXPECT_EQ(comp.floats.at(L"LOOKAHEAD"), settings[c].lookahead);
            ASSERT_EQ(comp.children.size(), 2u);
        }
        const std::vector<int> sends = Net().OfClass(L"AUDIO_SEND");
        for (std::size_t side = 0; side < 2; ++side) {
            const int pan = Net()[comps[0]].children[side], out = Net()[comps[1]].children[side];
            EXPECT_EQ(Net().InputOf(pan, L"INPUT").BaseSum(), 0.0f);
            // Each side passes from the first compressor to the second with gain 8 and leaves for
            // its send with gain 0.9.
            EXPECT_EQ(Net().InputOf(out, L"INPUT").GainFrom(pan, L"OUTPUT"), 8.0f);
            EXPECT_EQ(Net().InputOf(sends[side], L"SEND").GainFrom(out, L"OUTPUT"), 0.9f);
            // The feedback comes from the second compressor's left element alone, ahead of the 0.9
            // output gain, and is not inverted, unlike the grain-scanned delays.
            EXPECT_EQ(Net().InputOf(line, L"INPUT").GainFrom(out, L"OUTPUT"),
                      side == 0 ? 0.06f : 0.0f);
        }
    }
}

} // namespace
