// Sea spray and koto read back through the recording wrapper: the objects
// each load makes, how the grains are dealt to the carriers and panned,
// where they start, the zones, and the koto's strings and their periods.

#include "EffectNetwork.h"

#include "plugins/varno1/EffectBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Sea spray's first objects, in creation order.
constexpr int kSprayWorld = 0, kSprayDamper = 1, kSprayNearWall = 2, kSprayFarWall = 3,
              kSprayPush = 4, kSprayMouseX = 5, kSprayMouseY = 6, kM1 = 7, kC1L = 8, kC1R = 9,
              kD1 = 10, kM2 = 11, kC2L = 12, kC2R = 13, kD2 = 14, kFilterL = 15, kShapeL = 16,
              kSendL = 17, kFilterR = 18, kShapeR = 19, kSendR = 20, kFirstSprayGrain = 21;

// Koto's first objects, in creation order.
constexpr int kSensor = 0, kKotoWorld = 1, kKotoDamper = 2, kKotoWall = 3, kKotoPush = 4,
              kKotoMouseX = 5, kKotoMouseY = 6, kKotoClick = 7, kKotoMatrix = 8, kKotoLevel = 9,
              kKotoSendL = 10, kKotoSendR = 11, kFirstKotoGrain = 12;

// Callers fill this by position, so the field order is part of the contract: object, world, then
// the four edges, reflectance and speed limit. Y grows downward, which makes TOP the smaller
// number. The spray's damper {-1, 1, -1, 0} covers y from -1 to 1 and x from -1 to 0.
struct ZoneExpectation {
    int object, world;
    float top, bottom, left, right;
    float reflectance;
    float limitSpeed;
};

// Settings are compared with exact equality, so the builder has to pass the same float literals
// that the tests list. GAIN and DIRECTION are fixed here because every wall in both effects shares
// them.
void ExpectWall(const Recorder& net, const ZoneExpectation& z)
{
    SCOPED_TRACE(z.object);
    const auto& o = net[z.object];
    EXPECT_EQ(o.key, L"OT_REFLECTOR");
    EXPECT_EQ(o.parent, z.world);
    EXPECT_EQ(o.ints.at(L"DIRECTION"), 1);
    EXPECT_EQ(o.floats.at(L"LIMIT_SPEED"), z.limitSpeed);
    EXPECT_EQ(o.floats.at(L"TOP"), z.top);
    EXPECT_EQ(o.floats.at(L"BOTTOM"), z.bottom);
    EXPECT_EQ(o.floats.at(L"LEFT"), z.left);
    EXPECT_EQ(o.floats.at(L"RIGHT"), z.right);
    // An input's value is its base plus whatever is patched into it. With no patched terms, the
    // base sum on the next line is the whole reflectance and nothing can move it during play.
    EXPECT_TRUE(net.InputOf(z.object, L"REFLECTANCE").terms.empty());
    EXPECT_EQ(net.InputOf(z.object, L"REFLECTANCE").BaseSum(), z.reflectance);
    EXPECT_EQ(net.InputOf(z.object, L"GAIN").BaseSum(), 1.0f);
}

// Holds only what the pushes of both effects have in common. Their edges and their ACCELERATION
// input differ, so each calling test checks those itself, and the trigger comes in as an argument:
// 1 for sea spray, 0 for koto.
void ExpectPush(const Recorder& net, int push, int trigger)
{
    EXPECT_EQ(net[push].key, L"PERI_ACCELERATOR");
    EXPECT_EQ(net[push].ints.at(L"TRIGGER"), trigger);
    EXPECT_EQ(net.InputOf(push, L"GAIN").BaseSum(), 1.0f);
    EXPECT_EQ(net.InputOf(push, L"ANGLE").BaseSum(), 0.0f);
    EXPECT_EQ(net.InputOf(push, L"INTERVAL").BaseSum(), 0.005f);
}

TEST_F(EffectNetwork, SeaSprayMakesItsObjectsInOrderAtEveryLoad)
{
    // The position in this list is the object's index, so it must stay in step with the kSpray
    // constants above. Its 21 entries are the reason the first grain has index 21.
    const std::vector<std::wstring> first = {
        L"LD_WORLD",      L"OT_REFLECTOR",  L"OT_REFLECTOR", L"OT_REFLECTOR", L"PERI_ACCELERATOR",
        L"M_COORD_LINER", L"M_COORD_LINER", L"AM_MATRIX",    L"AM_CARRIER",   L"AM_CARRIER",
        L"AM_MODULATOR",  L"AM_MATRIX",     L"AM_CARRIER",   L"AM_CARRIER",   L"AM_MODULATOR",
        L"FFT_FILTER",    L"FFT_ELEMENT",   L"AUDIO_SEND",   L"FFT_FILTER",   L"FFT_ELEMENT",
        L"AUDIO_SEND"};
    struct Row {
        int load, grains, farGrains;
    };
    // The far count is the number of multiples of 11 below the grain count, with grain 0 included.
    // For 300 grains these are 0, 11, up to 297, which makes 28; for 400 they end at 396, making
    // 37, and for 600 at 594, making 55.
    for (const Row& row : {Row{0, 300, 28}, Row{1, 400, 37}, Row{2, 600, 55}}) {
        SCOPED_TRACE(row.load);
        Build(BuildSeaSpray, Live(row.load));
        // Asserted rather than expected, since the lines below index objects up to this count.
        // Together with the class list and the grain count it also proves that everything from
        // index 21 on is a grain, without gaps.
        ASSERT_EQ(static_cast<int>(Net().Objects().size()), kFirstSprayGrain + row.grains);
        for (std::size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(Net()[static_cast<int>(i)].key, first[i]) << i;
        EXPECT_EQ(Net().Count(L"GRAIN"), row.grains);
        EXPECT_EQ(Net().OfClass(L"GRAIN").front(), kFirstSprayGrain);
        EXPECT_EQ(Net()[kSprayWorld].children.size(), static_cast<std::size_t>(4 + row.grains));
        // The three walls and the push are the four extra children. The push in fourth place shows
        // that the zones are attached before the grains here, the reverse of the koto's world.
        EXPECT_EQ(Net()[kSprayWorld].children[3], kSprayPush);
        EXPECT_EQ(Net()[kM1].children, (std::vector<int>{kC1L, kC1R, kD1}));
        EXPECT_EQ(Net()[kM2].children, (std::vector<int>{kC2L, kC2R, kD2}));
        // Every eleventh grain belongs to the far group, the rest to the
        // shore; every grain enters both carriers of its group once.
        for (const int c : {kC1L, kC1R}) {
            EXPECT_EQ(Net().InputOf(c, L"INPUT").terms.size(),
                      static_cast<std::size_t>(row.farGrains));
            EXPECT_EQ(Net().InputOf(c, L"INPUT").BaseSum(), 0.0f);
        }
        // What is left after the far grains are dealt out: at load 0 that is 300 - 28 = 272 terms
        // in each shore carrier.
        for (const int c : {kC2L, kC2R})
            EXPECT_EQ(Net().InputOf(c, L"INPUT").terms.size(),
                      static_cast<std::size_t>(row.grains - row.farGrains));
    }
}

// For grain k of n the gain has size 0.2 * k / n on the left and 0.2 * (n - k) / n on the right,
// so the two sizes add up to 0.2. In the rows below the even grains are positive and the odd ones
// negative. Grain 11 of 300 gets about -0.0073 on the left and -0.1927 on the right.
TEST_F(EffectNetwork, SeaSprayPansEachGrainBetweenItsCarriers)
{
    Build(BuildSeaSpray, Live(0));
    struct Row {
        int grain, left, right;
        float leftGain, rightGain;
    };
    // Grains 0, 11 and 297 are multiples of 11 and must be found in the far carriers; 1, 150 and
    // 299 are not and must be found in the shore pair. Grain 150 sits exactly in the middle, with
    // 0.1 on both sides.
    const Row rows[] = {
        {0, kC1L, kC1R, 0.0f, 0.2f},
        {11, kC1L, kC1R, -0.2f * 11.0f / 300.0f, -0.2f * 289.0f / 300.0f},
        {1, kC2L, kC2R, -0.2f / 300.0f, -0.2f * 299.0f / 300.0f},
        {150, kC2L, kC2R, 0.1f, 0.1f},
        {297, kC1L, kC1R, -0.2f * 297.0f / 300.0f, -0.2f * 3.0f / 300.0f},
        {299, kC2L, kC2R, -0.2f * 299.0f / 300.0f, -0.2f / 300.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.grain);
        // Turning a grain number into an object index by adding the offset works only because the
        // grains are created last and in one unbroken run.
        const int g = kFirstSprayGrain + row.grain;
        EXPECT_FLOAT_EQ(Net().InputOf(row.left, L"INPUT").GainFrom(g, L"POS_X"), row.leftGain);
        EXPECT_FLOAT_EQ(Net().InputOf(row.right, L"INPUT").GainFrom(g, L"POS_X"), row.rightGain);
    }
}

TEST_F(EffectNetwork, SeaSprayGrainsStartInTwoRowsNearTheLeftWall)
{
    Build(BuildSeaSpray, Live(2));
    const std::vector<int> grains = Net().OfClass(L"GRAIN");
    ASSERT_EQ(grains.size(), 600u);
    for (std::size_t k = 0; k < grains.size(); ++k) {
        const auto& f = Net()[grains[k]].floats;
        // The first half of the 600 grains starts at y 0.1, within the near wall's span that ends
        // at 0.5, and the second half at 0.6, within the far wall's span. With no vertical speed
        // at the start, each row sets out toward its own wall.
        EXPECT_EQ(f.at(L"POS_Y"), k < 300 ? 0.1f : 0.6f) << k;
        EXPECT_EQ(f.at(L"SPD_Y"), 0.0f);
        EXPECT_EQ(f.at(L"AMP"), 1.0f);
        EXPECT_EQ(Net()[grains[k]].parent, kSprayWorld);
    }
    // Both ends fit a straight line in the grain number k: x = 0.001 + 0.00123 * k and speed =
    // 1000 + 0.2 * k. For k = 599 that gives 0.73677 + 0.001 = 0.73777 and 1000 + 119.8 = 1119.8.
    EXPECT_FLOAT_EQ(Net()[grains[0]].floats.at(L"POS_X"), 0.001f);
    EXPECT_FLOAT_EQ(Net()[grains[0]].floats.at(L"SPD_X"), 1000.0f);
    EXPECT_FLOAT_EQ(Net()[grains[599]].floats.at(L"POS_X"), 0.73777f);
    EXPECT_FLOAT_EQ(Net()[grains[599]].floats.at(L"SPD_X"), 1119.8f);
}

TEST_F(EffectNetwork, SeaSprayZonesMixAndSpectrum)
{
    Build(BuildSeaSpray, Live(1));
    // The damper ends at x 0 and the other two walls begin at x 1, which leaves the grains the
    // space between. The near and far walls share their x range and meet at y 0.5, so the right
    // side is closed without a gap and only the reflectance changes there.
    ExpectWall(Net(), {kSprayDamper, kSprayWorld, -1.0f, 1.0f, -1.0f, 0.0f, 0.25f, 20000.0f});
    ExpectWall(Net(), {kSprayNearWall, kSprayWorld, -1.0f, 0.5f, 1.0f, 2.0f, 3.8f, 20000.0f});
    ExpectWall(Net(), {kSprayFarWall, kSprayWorld, 0.5f, 1.0f, 1.0f, 2.0f, 3.92f, 20000.0f});

    ExpectPush(Net(), kSprayPush, 1);
    const auto& push = Net()[kSprayPush].floats;
    EXPECT_EQ(push.at(L"TOP"), 0.0f);
    EXPECT_EQ(push.at(L"BOTTOM"), 1.0f);
    EXPECT_EQ(push.at(L"LEFT"), 0.1f);
    EXPECT_EQ(push.at(L"RIGHT"), 0.15f);
    const auto& accel = Net().InputOf(kSprayPush, L"ACCELERATION");
    // One term means that mouse x is the sole control: the acceleration is 1.05 + 1.3 * x, thus
    // 1.05 at x 0 and 2.35 at x 1.
    ASSERT_EQ(accel.terms.size(), 1u);
    EXPECT_EQ(accel.GainFrom(kSprayMouseX, L"POS"), 1.3f);
    EXPECT_EQ(accel.BaseSum(), 1.05f);

    EXPECT_EQ(Net()[kSprayMouseX].ints.at(L"XY"), 0);
    EXPECT_EQ(Net()[kSprayMouseY].ints.at(L"XY"), 1);
    // Mouse y fades the far group in from the top and the shore out.
    EXPECT_EQ(Net().InputOf(kD1, L"INPUT").GainFrom(kSprayMouseY, L"POS"), 1.0f);
    EXPECT_EQ(Net().InputOf(kD1, L"INPUT").BaseSum(), 0.0f);
    // The shore's level is 1.2 - y, running from 1.2 at y 0 down to 0.2 at y 1, so it stays
    // audible in the mix while the far group runs from 0 to 1. The two levels meet at y 0.6.
    EXPECT_EQ(Net().InputOf(kD2, L"INPUT").GainFrom(kSprayMouseY, L"POS"), -1.0f);
    EXPECT_EQ(Net().InputOf(kD2, L"INPUT").BaseSum(), 1.2f);

    struct Channel {
        int filter, shape, send, far, shore;
    };
    for (const Channel& ch : {Channel{kFilterL, kShapeL, kSendL, kC1L, kC2L},
                              Channel{kFilterR, kShapeR, kSendR, kC1R, kC2R}}) {
        SCOPED_TRACE(ch.filter);
        EXPECT_EQ(Net()[ch.filter].ints.at(L"FFT_SIZE"), 2);
        EXPECT_EQ(Net()[ch.filter].children, std::vector<int>{ch.shape});
        const auto& in = Net().InputOf(ch.filter, L"INPUT");
        // Exactly two terms keep the channels apart: a left filter hears the left carriers only,
        // and a right filter the right ones.
        EXPECT_EQ(in.terms.size(), 2u);
        EXPECT_EQ(in.GainFrom(ch.far, L"OUTPUT"), 1.0f);
        // Multiplied by the send's gain of 4, the shore passes at 1 and the far group at 4, before
        // the filter shapes them. Changing the send gain alone would scale both groups.
        EXPECT_EQ(in.GainFrom(ch.shore, L"OUTPUT"), 0.25f);
        // FREQ and GAIN are parallel arrays joined by index, so 20 goes with -40 and 10000 with 0.
        // Both need the same length and order.
        EXPECT_EQ(Net()[ch.shape].bulk.at(L"FREQ"),
                  (std::vector<float>{20.0f, 1200.0f, 2000.0f, 10000.0f, 13000.0f}));
        EXPECT_EQ(Net()[ch.shape].bulk.at(L"GAIN"),
                  (std::vector<float>{-40.0f, -18.0f, -6.0f, 0.0f, -12.0f}));
        const auto& send = Net().InputOf(ch.send, L"SEND");
        EXPECT_EQ(send.terms.size(), 1u);
        EXPECT_EQ(send.GainFrom(ch.shape, L"OUTPUT"), 4.0f);
        EXPECT_EQ(send.BaseSum(), 0.0f);
    }
}

TEST_F(EffectNetwork, KotoMakesOneStringPerGrain)
{
    struct Row {
        int load, strings;
    };
    for (const Row& row : {Row{0, 60}, Row{1, 90}, Row{2, 120}}) {
        SCOPED_TRACE(row.load);
        Build(BuildKoto, Live(row.load));
        const std::vector<std::wstring> first = {
            L"SENSOR",           L"LD_WORLD",      L"OT_REFLECTOR",  L"OT_REFLECTOR",
            L"PERI_ACCELERATOR", L"M_COORD_LINER", L"M_COORD_LINER", L"M_CLICK",
            L"AM_MATRIX",        L"AM_MODULATOR",  L"AUDIO_SEND",    L"AUDIO_SEND"};
        for (std::size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(Net()[static_cast<int>(i)].key, first[i]) << i;
        // Each string adds four objects, a grain, a carrier, a delay line and its tap, after the
        // twelve fixed ones. Load 0 therefore has 12 + 4 * 60 = 252 objects and load 2 has 492.
        ASSERT_EQ(static_cast<int>(Net().Objects().size()), kFirstKotoGrain + 4 * row.strings);
        for (const wchar_t* key : {L"GRAIN", L"AM_CARRIER", L"DELAY_BODY", L"DELAY_TAP_C"})
            EXPECT_EQ(Net().Count(key), row.strings) << testing::PrintToString(std::wstring(key));

        // The world holds the grains, then the walls, the push and the
        // sensor; the matrix its level, then one carrier per string.
        const auto& world = Net()[kKotoWorld].children;
        // Has to hold before the next check, which steps back four places from the end of the
        // list.
        ASSERT_EQ(world.size(), static_cast<std::size_t>(row.strings + 4));
        // Child order is not creation order here. The sensor is object 0 yet the world's last
        // child, and the grains, created after the walls, come before them.
        EXPECT_EQ(std::vector<int>(world.end() - 4, world.end()),
                  (std::vector<int>{kKotoDamper, kKotoWall, kKotoPush, kSensor}));
        EXPECT_EQ(Net()[kKotoMatrix].children.front(), kKotoLevel);
        EXPECT_EQ(Net()[kKotoMatrix].children.size(), static_cast<std::size_t>(row.strings + 1));

        // Both outputs get the same mix: every string at 0.04.
        for (const int send : {kKotoSendL, kKotoSendR}) {
            const auto& in = Net().InputOf(send, L"SEND");
            // The loop below would pass on an empty input, so the number of terms is settled
            // first.
            ASSERT_EQ(in.terms.size(), static_cast<std::size_t>(row.strings));
            for (const auto& term : in.terms) {
                EXPECT_EQ(Net()[term.source].key, L"DELAY_TAP_C");
                EXPECT_EQ(term.gain, 0.04f);
            }
            EXPECT_EQ(in.BaseSum(), 0.0f);
        }
    }
}

// The string's carrier is excited by its grain's pickup and feeds its
// delay line, whose one tap rings at the string's period.
TEST_F(EffectNetwork, KotoStringsAreTunedOverFourOctaves)
{
    struct Row {
        int load, string;
        float periodMs;
    };
    // Even and odd strings climb separately, from 200 Hz and from 400 Hz. String k of n has the
    // frequency base * 4^((k + 1) / n) and the period 1000 / frequency in milliseconds. With n =
    // 60, string 0 gives 200 * 4^(1/60), about 204.7 Hz or 4.8858 ms, and string 1 gives 400 *
    // 4^(2/60), about 418.9 Hz or 2.3871 ms.
    const Row rows[] = {
        {0, 0, 4.8858f},
        {0, 1, 2.387104f},
        {0, 58, static_cast<float>(1000.0 / (200.0 * std::pow(4.0, 59.0 / 60.0)))},
        {0, 59, 0.625f},
        {1, 88, static_cast<float>(1000.0 / (200.0 * std::pow(4.0, 89.0 / 90.0)))},
        {1, 89, 0.625f},
        {2, 0, static_cast<float>(1000.0 / (200.0 * std::pow(4.0, 1.0 / 120.0)))},
        {2, 119, 0.625f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("load " + std::to_string(row.load) + ", string " + std::to_string(row.string));
        Build(BuildKoto, Live(row.load));
        // The same position in each class list is taken to mean the same string. The patch and
        // parent checks that follow confirm that pairing.
        const int grain = Net().OfClass(L"GRAIN").at(static_cast<std::size_t>(row.string));
        const int carrier = Net().OfClass(L"AM_CARRIER").at(static_cast<std::size_t>(row.string));
        const int line = Net().OfClass(L"DELAY_BODY").at(static_cast<std::size_t>(row.string));
        const int tap = Net().OfClass(L"DELAY_TAP_C").at(static_cast<std::size_t>(row.string));
        EXPECT_EQ(Net().InputOf(carrier, L"INPUT").terms.size(), 1u);
        EXPECT_EQ(Net().InputOf(carrier, L"INPUT").GainFrom(grain, L"INV_SENSE"), 1.0f);
        EXPECT_EQ(Net().InputOf(line, L"INPUT").GainFrom(carrier, L"OUTPUT"), 1.0f);
        EXPECT_EQ(Net()[tap].parent, line);
        // The tolerance is half a unit in the fourth decimal, which is as far as the 4.8858 in the
        // table is written out.
        EXPECT_NEAR(Net()[tap].floats.at(L"TIME"), row.periodMs, 5e-5f);
        // The line is one millisecond longer than its tap, so the tap's time lies inside it at
        // every pitch: 5.8858 for the lowest string at load 0.
        EXPECT_FLOAT_EQ(Net()[line].floats.at(L"MAX_TIME"), Net()[tap].floats.at(L"TIME") + 1.0f);
        EXPECT_EQ(Net()[tap].floats.at(L"FEED_BACK"), -99.0f);

        const int strings = Net().Count(L"GRAIN");
        const auto& g = Net()[grain].floats;
        EXPECT_FLOAT_EQ(g.at(L"POS_X"), 0.001f + 0.00123f * static_cast<float>(row.string));
        // Dividing by the number of strings keeps y below 1: string 59 of 60 starts at about
        // 0.983. The spacing shrinks as the load adds strings, whereas the x step stays the same.
        EXPECT_EQ(g.at(L"POS_Y"), static_cast<float>(row.string) / static_cast<float>(strings));
        EXPECT_FLOAT_EQ(g.at(L"SPD_X"), 1000.0f + 0.2f * static_cast<float>(row.string));
        EXPECT_EQ(g.at(L"SPD_Y"), 0.0f);
        EXPECT_EQ(g.at(L"AMP"), 1.0f);
    }
    // The last string is exactly two octaves above 400 Hz.
    EXPECT_EQ(Net()[Net().OfClass(L"DELAY_TAP_C").back()].floats.at(L"TIME"), 0.625f);
    // The last row built load 2, so this reads the 120-string network. Both 0.625 and 1.625 are
    // exact in binary, which permits plain equality.
    EXPECT_EQ(Net()[Net().OfClass(L"DELAY_BODY").back()].floats.at(L"MAX_TIME"), 1.625f);
}

TEST_F(EffectNetwork, KotoSensorZonesAndMouse)
{
    Build(BuildKoto, Live(1));
    const auto& sensor = Net()[kSensor];
    EXPECT_EQ(sensor.parent, kKotoWorld);
    EXPECT_EQ(sensor.ints.at(L"FUNCTION_TYPE"), 2);
    EXPECT_EQ(sensor.floats.at(L"SCALE_X"), 12.0f);
    EXPECT_EQ(sensor.floats.at(L"SCALE_Y"), 51.0f);
    // The sensor keeps a fixed x and moves in y alone, taking mouse x unchanged. At load 1, mouse
    // x 0.5 puts it at y 0.5, where string 45 of 90 starts.
    EXPECT_TRUE(Net().InputOf(kSensor, L"POS_X").terms.empty());
    EXPECT_EQ(Net().InputOf(kSensor, L"POS_X").BaseSum(), 0.5f);
    // Mouse x moves the sensor across the strings, which lie along y.
    EXPECT_EQ(Net().InputOf(kSensor, L"POS_Y").GainFrom(kKotoMouseX, L"POS"), 1.0f);
    EXPECT_EQ(Net().InputOf(kSensor, L"POS_Y").BaseSum(), 0.0f);

    // Both walls reach from y -1 to 2, past the strings' starting rows between 0 and 1, so no
    // string needs a wall of its own.
    ExpectWall(Net(), {kKotoDamper, kKotoWorld, -1.0f, 2.0f, -1.0f, 0.0f, 0.25f, 20000.0f});
    ExpectWall(Net(), {kKotoWall, kKotoWorld, -1.0f, 2.0f, 1.0f, 2.0f, 3.8f, 20000.0f});
    ExpectPush(Net(), kKotoPush, 0);
    const auto& push = Net()[kKotoPush].floats;
    EXPECT_EQ(push.at(L"TOP"), -1.0f);
    EXPECT_EQ(push.at(L"BOTTOM"), 2.0f);
    EXPECT_EQ(push.at(L"LEFT"), 0.1f);
    EXPECT_EQ(push.at(L"RIGHT"), 0.21f);

    // The click's level only: no trigger is set.
    EXPECT_TRUE(Net()[kKotoClick].ints.empty());
    EXPECT_EQ(Net()[kKotoMouseX].ints.at(L"XY"), 0);
    EXPECT_EQ(Net()[kKotoMouseY].ints.at(L"XY"), 1);
    EXPECT_EQ(Net()[kKotoLevel].ints.at(L"MODE"), 0);

    // Volume and push at the top and the bottom of the picture, the button
    // up and held.
    const auto& level = Net().InputOf(kKotoLevel, L"INPUT");
    const auto& accel = Net().InputOf(kKotoPush, L"ACCELERATION");
    // Two terms, the click and mouse y, are all that the sum in the loop below accounts for. A
    // third source would make that sum incomplete.
    EXPECT_EQ(accel.terms.size(), 2u);
    struct Row {
        float y, click, level, accel;
    };
    // The four corners pin down two linear rules: level = 1 - 0.75 * y, and acceleration = 1.2 -
    // 0.2 * y + 2 * click. At the bottom with the button held, that is 1.2 - 0.2 + 2 = 3.0, and
    // the level stays at 0.25.
    for (const Row& row : {Row{0.0f, 0.0f, 1.0f, 1.2f}, Row{1.0f, 0.0f, 0.25f, 1.0f},
                           Row{0.0f, 1.0f, 1.0f, 3.2f}, Row{1.0f, 1.0f, 0.25f, 3.0f}}) {
        SCOPED_TRACE(row.y);
        EXPECT_FLOAT_EQ(level.GainFrom(kKotoMouseY, L"POS") * row.y + level.BaseSum(), row.level);
        EXPECT_FLOAT_EQ(accel.GainFrom(kKotoClick, L"L_CLICK") * row.click
                            + accel.GainFrom(kKotoMouseY, L"POS") * row.y + accel.BaseSum(),
                        row.accel);
    }
}

} // namespace
