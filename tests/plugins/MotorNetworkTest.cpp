// The motors' networks read back through the recording wrapper: object and
// term counts per load, the grains' starting positions and speeds and how
// they are panned, each world's walls and mouse axis, the distortions, and
// motor 3's resamplers and exits.

#include "EffectNetwork.h"

#include "plugins/varno1/EffectBuilders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the table-driven tests. Motor and motor 2 share a builder and differ only in the
// variant passed to Build, so the builder tells motor 3 apart but not these two.
struct Motor {
    const char* name;
    EffectBuilder builder;
    int variant;
    // Indexed by load, 0 to 2. This is the N of the position and panning formulas, and it counts
    // one world's grains, not the whole network's.
    int grainsPerWorld[3];
};

constexpr Motor kMotor = {"motor", BuildMotor, 0, {100, 180, 250}};
constexpr Motor kMotor2 = {"motor 2", BuildMotor, 1, {100, 180, 250}};
// Four worlds instead of two, so 30 per world still makes 120 grains at load 0.
constexpr Motor kMotor3 = {"motor 3", BuildMotor3, 0, {30, 40, 60}};

std::string Trace(const Motor& m, int load)
{
    return std::string(m.name) + ", load " + std::to_string(load);
}

// The children of `parent` of class `key`, in the order appended.
std::vector<int> ChildrenOf(const Recorder& net, int parent, const wchar_t* key)
{
    // Looks one level down only: grains inside a resampler's worlds are found through the world,
    // not through the resampler. Index k of the result is therefore grain k of that world.
    std::vector<int> found;
    for (const int child : net[parent].children)
        if (net[child].key == key)
            found.push_back(child);
    return found;
}

TEST_F(EffectNetwork, MotorObjectAndTermCounts)
{
    // The totals follow from N. The first two motors have 14 + 2N objects: 14 + 200 = 214 at load
    // 0. Motor 3 has 34 + 4N: 2 sends, 2 resamplers, 2 distortions, 4 exits, and 4 worlds with 3
    // walls, a teleport and a coordinate each, so 34 + 120 = 154.
    struct Row {
        Motor motor;
        int load;
        int objects;
    };
    // Motor at load 0: 2 sends, a distortion, a click, 2 worlds with 3
    // walls and a coordinate each, 200 grains.
    const Row rows[] = {
        {kMotor, 0, 214},  {kMotor, 1, 374},  {kMotor, 2, 514},  {kMotor2, 0, 214},
        {kMotor2, 2, 514}, {kMotor3, 0, 154}, {kMotor3, 1, 194}, {kMotor3, 2, 274},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Trace(row.motor, row.load));
        Build(row.motor.builder, Live(row.load), row.motor.variant);
        const int n = row.motor.grainsPerWorld[row.load];
        const bool three = row.motor.builder == BuildMotor3;
        const int worlds = three ? 4 : 2;
        // The class counts below add up to this same total, so together they also rule out an
        // object of any class not listed here.
        EXPECT_EQ(static_cast<int>(Net().Objects().size()), row.objects);
        EXPECT_EQ(Net().Count(L"GRAIN"), worlds * n);
        EXPECT_EQ(Net().Count(L"LD_WORLD"), worlds);
        EXPECT_EQ(Net().Count(L"OT_REFLECTOR"), 3 * worlds);
        EXPECT_EQ(Net().Count(L"OT_TELEPORT"), three ? worlds : 0);
        EXPECT_EQ(Net().Count(L"M_COORD_LINER"), worlds);
        EXPECT_EQ(Net().Count(L"AUDIO_SEND"), 2);
        EXPECT_EQ(Net().Count(L"DISTORTION"), three ? 2 : 1);
        EXPECT_EQ(Net().Count(L"M_CLICK"), three ? 0 : 1);
        EXPECT_EQ(Net().Count(L"RESAMPLER"), three ? 2 : 0);
        EXPECT_EQ(Net().Count(L"RS_EXIT"), three ? 4 : 0);

        // Every grain of a pair of worlds and the distortion, one term each.
        const std::vector<int> mixes = Net().OfClass(three ? L"RS_EXIT" : L"AUDIO_SEND");
        for (const int mix : mixes) {
            const auto& input = Net().InputOf(mix, three ? L"RECEIVE" : L"SEND");
            // At load 0 that is 201 terms for motor and 61 for each exit of motor 3. A grain
            // patched twice or left out shows up here before the gains are looked at.
            EXPECT_EQ(static_cast<int>(input.terms.size()), 2 * n + 1);
            EXPECT_EQ(input.BaseSum(), 0.0f);
        }
        if (three) {
            // Exits come in creation order: left and right of the first resampler, then left and
            // right of the second. Side and side + 2 are thus the same channel, and each send adds
            // the two resamplers at full gain.
            const std::vector<int> exits = Net().OfClass(L"RS_EXIT");
            const std::vector<int> sends = Net().OfClass(L"AUDIO_SEND");
            for (std::size_t side = 0; side < 2; ++side) {
                const auto& send = Net().InputOf(sends[side], L"SEND");
                ASSERT_EQ(send.terms.size(), 2u);
                EXPECT_EQ(send.GainFrom(exits[side], L"SEND"), 1.0f);
                EXPECT_EQ(send.GainFrom(exits[side + 2], L"SEND"), 1.0f);
                EXPECT_EQ(send.BaseSum(), 0.0f);
            }
        }
    }
}

// Grain k of a world starts at x 0.5 + 0.2·k/N, y 0.1, moving right at
// 800 + 22·k/N units per second with amplitude 1. Grain i of a pair of
// worlds (k = i mod N, p = k/N, s = +1 for even i, -1 for odd i) enters the
// left mix with s·(G/N)·p and the right with s·(G/N)·(1 − p).
TEST_F(EffectNetwork, MotorGrainsStartSpreadAndArePanned)
{
    for (const Motor& motor : {kMotor, kMotor2, kMotor3}) {
        for (int load = 0; load <= 2; ++load) {
            SCOPED_TRACE(Trace(motor, load));
            Build(motor.builder, Live(load), motor.variant);
            const int n = motor.grainsPerWorld[load];
            const float nf = static_cast<float>(n);
            const bool three = motor.builder == BuildMotor3;
            const std::vector<int> worlds = Net().OfClass(L"LD_WORLD");
            const std::vector<int> mixes = Net().OfClass(three ? L"RS_EXIT" : L"AUDIO_SEND");
            const wchar_t* mixInput = three ? L"RECEIVE" : L"SEND";
            // The G of the formula above. Motor 3 has half of it per exit, and its sends add two
            // exits.
            const float level = three ? 2.0f : 4.0f;
            for (std::size_t w = 0; w < worlds.size(); ++w) {
                const std::vector<int> grains = ChildrenOf(Net(), worlds[w], L"GRAIN");
                // Stops before the loop below indexes a list that is too short.
                ASSERT_EQ(static_cast<int>(grains.size()), n);
                // Integer division maps worlds 0 and 1 to mixes 0 and 1, and worlds 2 and 3 to
                // mixes 2 and 3.
                const int left = mixes[w / 2 * 2], right = mixes[w / 2 * 2 + 1];
                for (int k = 0; k < n; ++k) {
                    const auto& g = Net()[grains[static_cast<std::size_t>(k)]];
                    const float kf = static_cast<float>(k);
                    // Worked for N = 100 and k = 50: x is 0.5 + 0.2 · 0.5 = 0.6 and the speed
                    // below 800 + 22 · 0.5 = 811. Derived values are compared with a few units of
                    // rounding allowed, plain constants exactly.
                    EXPECT_FLOAT_EQ(g.floats.at(L"POS_X"), 0.5f + 0.2f * kf / nf);
                    EXPECT_EQ(g.floats.at(L"POS_Y"), 0.1f);
                    EXPECT_FLOAT_EQ(g.floats.at(L"SPD_X"), 800.0f + 22.0f * kf / nf);
                    EXPECT_EQ(g.floats.at(L"SPD_Y"), 0.0f);
                    EXPECT_EQ(g.floats.at(L"AMP"), 1.0f);
                    // Worlds pair up on one mix; the second's grains follow
                    // the first's in i.
                    const int i = static_cast<int>(w % 2) * n + k;
                    // Each N in the tables is even, so i and k have the same parity and the second
                    // world's signs also begin with +1. An odd N would flip them there.
                    const float s = i % 2 == 0 ? 1.0f : -1.0f;
                    // Panning uses k, not i, so both worlds of a pair sweep the whole width. For
                    // motor at load 0, grain 50 has p = 0.5 and enters each side with 0.04 · 0.5 =
                    // 0.02.
                    const float p = kf / nf;
                    const int grain = grains[static_cast<std::size_t>(k)];
                    EXPECT_FLOAT_EQ(Net().InputOf(left, mixInput).GainFrom(grain, L"POS_X"),
                                    s * level / nf * p);
                    EXPECT_FLOAT_EQ(Net().InputOf(right, mixInput).GainFrom(grain, L"POS_X"),
                                    s * level / nf * (1.0f - p));
                }
                // The quoted figures: grain 0 only on the right, grain 1
                // negative on both.
                const auto& l = Net().InputOf(left, mixInput);
                const auto& r = Net().InputOf(right, mixInput);
                // With N = 100 and G = 4, grain 0 gives 0 left and 0.04 right, and grain 1 gives
                // -0.0004 left and -0.0396 right.
                EXPECT_EQ(l.GainFrom(grains[0], L"POS_X"), 0.0f);
                EXPECT_FLOAT_EQ(r.GainFrom(grains[0], L"POS_X"), level / nf);
                EXPECT_FLOAT_EQ(l.GainFrom(grains[1], L"POS_X"), -(level / nf) * (1.0f / nf));
                EXPECT_FLOAT_EQ(r.GainFrom(grains[1], L"POS_X"),
                                -(level / nf) * (1.0f - 1.0f / nf));
            }
        }
    }
}

// The expected settings of one reflector. Its top, bottom, direction and gain are the same for
// each wall and are checked as constants in the test.
struct WallRow {
    float left, right, limitSpeed;
    // A mouseGain of 0 means that no mouse term may exist at all. Otherwise the reflectance is a
    // straight line: with -0.34 and 0.9 it is 0.9 at POS 0 and 0.56 at POS 1.
    float mouseGain, base; // REFLECTANCE ← mouseGain·POS + base
};

// Each world: its grains, then R1, R2, R3 (and motor 3's teleport)
// appended in that order; the first world of a pair follows mouse x, the
// second mouse y.
TEST_F(EffectNetwork, MotorWallsTeleportsAndMouseAxes)
{
    struct Row {
        Motor motor;
        WallRow walls[3];
    };
    // Motor and motor 3 expect identical walls. Motor 2 has the 2000 speed limit on its second
    // wall instead of its third, and mouse gains a hundred times smaller.
    const Row rows[] = {
        {kMotor,
         {{-1, 0, 20000, 0, 1.401f}, {1, 2, 20000, -0.34f, 0.9f}, {0.2f, 0.22f, 2000, 1.02f, 1}}},
        {kMotor2,
         {{-1, 0, 20000, 0, 1.001f},
          {1, 2, 2000, -0.0034f, 0.999f},
          {0.2f, 0.22f, 20000, 0.0102f, 1}}},
        {kMotor3,
         {{-1, 0, 20000, 0, 1.401f}, {1, 2, 20000, -0.34f, 0.9f}, {0.2f, 0.22f, 2000, 1.02f, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.motor.name);
        Build(row.motor.builder, Live(0), row.motor.variant);
        const bool three = row.motor.builder == BuildMotor3;
        const std::vector<int> worlds = Net().OfClass(L"LD_WORLD");
        for (std::size_t w = 0; w < worlds.size(); ++w) {
            SCOPED_TRACE(w);
            const auto& children = Net()[worlds[w]].children;
            const std::vector<int> walls = ChildrenOf(Net(), worlds[w], L"OT_REFLECTOR");
            const std::vector<int> teleports = ChildrenOf(Net(), worlds[w], L"OT_TELEPORT");
            const std::size_t n = ChildrenOf(Net(), worlds[w], L"GRAIN").size();
            ASSERT_EQ(walls.size(), 3u);
            ASSERT_EQ(teleports.size(), three ? 1u : 0u);
            // Leaves no room for a child of another class, which the position checks below depend
            // on.
            ASSERT_EQ(children.size(), n + walls.size() + teleports.size());
            // All three reflectors must sit directly after the first n children. With the size
            // checked above, and the teleport checked as last for motor 3, those first n can only
            // be the grains.
            EXPECT_EQ(std::vector<int>(children.begin() + static_cast<long>(n),
                                       children.begin() + static_cast<long>(n) + 3),
                      walls);
            // The coordinate is the one that R2's reflectance reads.
            const auto& r2 = Net().InputOf(walls[1], L"REFLECTANCE");
            // Must hold before the first term is read. R2 serves to find the coordinate because R1
            // has no mouse term.
            ASSERT_EQ(r2.terms.size(), 1u);
            const int coord = r2.terms[0].source;
            EXPECT_EQ(Net()[coord].key, L"M_COORD_LINER");
            // Worlds 0 and 2 expect XY 0, worlds 1 and 3 expect XY 1.
            EXPECT_EQ(Net()[coord].ints.at(L"XY"), static_cast<int>(w % 2));
            EXPECT_EQ(Net()[coord].parent, -1);
            for (std::size_t z = 0; z < 3; ++z) {
                SCOPED_TRACE(z);
                const WallRow& expect = row.walls[z];
                const auto& wall = Net()[walls[z]];
                EXPECT_EQ(wall.ints.at(L"DIRECTION"), 1);
                EXPECT_EQ(wall.floats.at(L"LIMIT_SPEED"), expect.limitSpeed);
                EXPECT_EQ(wall.floats.at(L"TOP"), -1.0f);
                EXPECT_EQ(wall.floats.at(L"BOTTOM"), 1.0f);
                EXPECT_EQ(wall.floats.at(L"LEFT"), expect.left);
                EXPECT_EQ(wall.floats.at(L"RIGHT"), expect.right);
                const auto& reflectance = Net().InputOf(walls[z], L"REFLECTANCE");
                // GainFrom also returns 0 for a term patched with gain 0, so the number of terms
                // is what proves that R1 has no connection to the mouse.
                EXPECT_EQ(reflectance.terms.size(), expect.mouseGain == 0.0f ? 0u : 1u);
                EXPECT_EQ(reflectance.GainFrom(coord, L"POS"), expect.mouseGain);
                EXPECT_EQ(reflectance.BaseSum(), expect.base);
                const auto& gain = Net().InputOf(walls[z], L"GAIN");
                EXPECT_TRUE(gain.terms.empty());
                EXPECT_EQ(gain.BaseSum(), 1.0f);
            }
            if (three) {
                EXPECT_EQ(children.back(), teleports[0]);
                const auto& t = Net()[teleports[0]];
                EXPECT_EQ(t.ints.at(L"DIRECTION"), 1);
                // The grains start at y 0.1 with no vertical speed, inside this band. Across, the
                // box covers starting positions up to k/N = 0.125, which for N = 30 means grains 0
                // to 3 start within it.
                EXPECT_EQ(t.floats.at(L"TOP"), 0.09f);
                EXPECT_EQ(t.floats.at(L"BOTTOM"), 0.11f);
                EXPECT_EQ(t.floats.at(L"LEFT"), 0.5f);
                EXPECT_EQ(t.floats.at(L"RIGHT"), 0.525f);
            }
        }
    }
}

// The distortion hears the first two grains of each world, neighbours with
// opposite signs, and no constant.
void ExpectFoldedGrains(const Recorder& net, int distortion, int firstWorld, int secondWorld)
{
    const auto& input = net.InputOf(distortion, L"INPUT");
    // A failure here leaves only this helper; the calling test carries on with its own checks.
    ASSERT_EQ(input.terms.size(), 4u);
    EXPECT_TRUE(input.bases.empty());
    const std::vector<int> a = ChildrenOf(net, firstWorld, L"GRAIN");
    const std::vector<int> b = ChildrenOf(net, secondWorld, L"GRAIN");
    // Opposite gains make each pair contribute half the distance between two neighbours rather
    // than their position. At N = 180 they start 0.2/180 apart, so a pair begins at about -0.0006.
    EXPECT_EQ(input.GainFrom(a[0], L"POS_X"), 0.5f);
    EXPECT_EQ(input.GainFrom(a[1], L"POS_X"), -0.5f);
    EXPECT_EQ(input.GainFrom(b[0], L"POS_X"), 0.5f);
    EXPECT_EQ(input.GainFrom(b[1], L"POS_X"), -0.5f);
    EXPECT_EQ(net[distortion].floats.at(L"PUSH_BACK"), 50.0f);
}

TEST_F(EffectNetwork, MotorDistortionFollowsTheLeftButton)
{
    for (const Motor& motor : {kMotor, kMotor2}) {
        SCOPED_TRACE(motor.name);
        Build(motor.builder, Live(1), motor.variant);
        // Fixed object numbers, which hold only while the builder makes these four objects first
        // and in this order. The key checks below catch a change before the numbers are used to
        // look up inputs.
        const int sendL = 0, sendR = 1, distortion = 2, click = 3;
        EXPECT_EQ(Net()[sendL].key, L"AUDIO_SEND");
        EXPECT_EQ(Net()[sendR].key, L"AUDIO_SEND");
        EXPECT_EQ(Net()[distortion].key, L"DISTORTION");
        EXPECT_EQ(Net()[click].key, L"M_CLICK");
        const std::vector<int> worlds = Net().OfClass(L"LD_WORLD");
        ExpectFoldedGrains(Net(), distortion, worlds[0], worlds[1]);
        // 12 while the button is up, 1.5 while it is held.
        const auto& gain = Net().InputOf(distortion, L"GAIN");
        ASSERT_EQ(gain.terms.size(), 1u);
        EXPECT_EQ(gain.GainFrom(click, L"L_CLICK"), -10.5f);
        EXPECT_EQ(gain.BaseSum(), 12.0f);
        EXPECT_EQ(Net()[click].ints.at(L"L_TRIGGER"), 1);
        EXPECT_EQ(Net()[click].ints.at(L"R_TRIGGER"), 0);
        // The distortion is the one term in each send that is not a grain, and its equal gain puts
        // it in the middle.
        for (const int send : {sendL, sendR})
            EXPECT_EQ(Net().InputOf(send, L"SEND").GainFrom(distortion, L"OUTPUT"), 0.04f);
    }
}

TEST_F(EffectNetwork, Motor3ResamplersRunTwoOctavesApart)
{
    Build(BuildMotor3, Live(2));
    const std::vector<int> resamplers = Net().OfClass(L"RESAMPLER");
    const std::vector<int> distortions = Net().OfClass(L"DISTORTION");
    const std::vector<int> worlds = Net().OfClass(L"LD_WORLD");
    const std::vector<int> exits = Net().OfClass(L"RS_EXIT");
    ASSERT_EQ(resamplers.size(), 2u);
    // 40000 is four times 10000, hence two octaves, and both lie between the MIN_RATE and MAX_RATE
    // checked below.
    const float rates[] = {10000.0f, 40000.0f};
    for (std::size_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(rates[r]);
        const auto& rs = Net()[resamplers[r]];
        EXPECT_EQ(rs.floats.at(L"MIN_RATE"), 4000.0f);
        EXPECT_EQ(rs.floats.at(L"MAX_RATE"), 96000.0f);
        EXPECT_EQ(rs.floats.at(L"LATENCY"), 0.0f);
        // No terms means that the rate is a constant which neither mouse nor grains can move.
        EXPECT_TRUE(Net().InputOf(resamplers[r], L"SAMPLING_RATE").terms.empty());
        EXPECT_EQ(Net().InputOf(resamplers[r], L"SAMPLING_RATE").BaseSum(), rates[r]);
        EXPECT_TRUE(Net().InputOf(resamplers[r], L"ALIAS").terms.empty());
        EXPECT_EQ(Net().InputOf(resamplers[r], L"ALIAS").BaseSum(), 0.0f);
        // Two worlds, the distortion, then the left and right exits; the
        // mouse coordinates stay outside.
        const std::vector<int> inside = {worlds[2 * r], worlds[2 * r + 1], distortions[r],
                                         exits[2 * r], exits[2 * r + 1]};
        // Compares order as well as membership: appending the same five objects in another order
        // fails.
        EXPECT_EQ(rs.children, inside);
        ExpectFoldedGrains(Net(), distortions[r], worlds[2 * r], worlds[2 * r + 1]);
        const auto& gain = Net().InputOf(distortions[r], L"GAIN");
        // Unlike the other motors there is no click term, so the gain stays at 12 whatever the
        // button does.
        EXPECT_TRUE(gain.terms.empty());
        EXPECT_EQ(gain.BaseSum(), 12.0f);
        for (std::size_t side = 0; side < 2; ++side)
            EXPECT_EQ(
                Net().InputOf(exits[2 * r + side], L"RECEIVE").GainFrom(distortions[r], L"OUTPUT"),
                0.02f);
    }
    for (const int coord : Net().OfClass(L"M_COORD_LINER"))
        EXPECT_EQ(Net()[coord].parent, -1);
}

// Strict equality: the same connections made in another order count as different, and gains are
// compared without tolerance. Sources are compared by object number, so both networks must also
// have been built in the same order.
bool SameInputs(const Recorder::Input& a, const Recorder::Input& b)
{
    if (a.bases != b.bases || a.terms.size() != b.terms.size())
        return false;
    for (std::size_t i = 0; i < a.terms.size(); ++i)
        if (a.terms[i].source != b.terms[i].source || a.terms[i].sourceProp != b.terms[i].sourceProp
            || a.terms[i].gain != b.terms[i].gain)
            return false;
    return true;
}

// Compares everything recorded about an object, including its place in the tree.
bool SameObjects(const Recorder::Object& a, const Recorder::Object& b)
{
    if (a.key != b.key || a.floats != b.floats || a.ints != b.ints || a.bulk != b.bulk
        || a.children != b.children || a.parent != b.parent || a.inputs.size() != b.inputs.size())
        return false;
    // Looking up only a's names is enough, because the equal sizes checked above leave b no room
    // for an extra one.
    for (const auto& [name, input] : a.inputs) {
        const auto other = b.inputs.find(name);
        if (other == b.inputs.end() || !SameInputs(input, other->second))
            return false;
    }
    return true;
}

// Neither the tempo nor sound tables change a motor's network.
TEST_F(EffectNetwork, MotorsIgnoreTempoAndTables)
{
    // The parameters below hold raw pointers into this vector, so it has to live until the second
    // Build is done.
    const std::vector<float> table = Table(4800, 2);
    for (const Motor& motor : {kMotor, kMotor2, kMotor3}) {
        SCOPED_TRACE(motor.name);
        Build(motor.builder, Live(0, 60.0f), motor.variant);
        // Taken as a copy, unlike the reference below, because the second Build changes what Net()
        // holds.
        const std::vector<Recorder::Object> plain = Net().Objects();
        BuildParams p = Live(0, 240.0f);
        p.table1 = p.table2 = table.data();
        p.table1Frames = p.table2Frames = 4800;
        p.table1Rate = p.table2Rate = 44100;
        p.noSecondLiveInput = 1;
        Build(motor.builder, p, motor.variant);
        const std::vector<Recorder::Object>& withTables = Net().Objects();
        ASSERT_EQ(plain.size(), withTables.size());
        for (std::size_t i = 0; i < plain.size(); ++i)
            EXPECT_TRUE(SameObjects(plain[i], withTables[i])) << "object " << i;
    }
}

} // namespace
