// The Cretaceous drone read back through the recording wrapper: its sizes
// per load, the oscillators' pitch terms, the taps' times, feedback and
// channels, the signal chain from the bank to the outputs, and the slow
// world whose grains move the taps.

#include "EffectNetwork.h"

#include "plugins/varno1/EffectBuilders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The first objects, in creation order; the taps follow the delay line.
constexpr int kSendL = 0, kSendR = 1, kWorld = 2, kDamper = 3, kBooster = 4, kMouseX = 5,
              kMouseY = 6, kClick = 7, kLine = 8, kFirstTap = 9;

// The objects after the taps, by class.
struct Chain {
    // All fields are object numbers in the recorder. In the two arrays index 0 is the left side
    // and index 1 the right.
    int fold, bankComp, bankSum, volume, level, limiter;
    int limited[2], channel[2];
};

// Finds each object by its class and its rank in creation order, so a builder that creates the
// limiter before the bank's compressor, or swaps the sides, would silently change what these names
// mean. The order relied on is the one CretaceousSizesFollowTheLoad checks. A missing object makes
// at() throw, which fails the test instead of reading out of range.
Chain ChainOf(const Recorder& net)
{
    Chain c{};
    c.fold = net.OfClass(L"DISTORTION").at(0);
    c.bankComp = net.OfClass(L"COMPRESSOR").at(0);
    c.limiter = net.OfClass(L"COMPRESSOR").at(1);
    c.bankSum = net.OfClass(L"COMP_ELEMENT").at(0);
    c.limited[0] = net.OfClass(L"COMP_ELEMENT").at(1);
    c.limited[1] = net.OfClass(L"COMP_ELEMENT").at(2);
    c.volume = net.OfClass(L"AM_MATRIX").at(0);
    c.level = net.OfClass(L"AM_MODULATOR").at(0);
    c.channel[0] = net.OfClass(L"AM_CARRIER").at(0);
    c.channel[1] = net.OfClass(L"AM_CARRIER").at(1);
    return c;
}

TEST_F(EffectNetwork, CretaceousSizesFollowTheLoad)
{
    struct Row {
        int load, oscillators, taps;
    };
    // Each Build clears the engine and starts a new recording, so object numbers begin at 0 again
    // for every row.
    for (const Row& row : {Row{0, 20, 10}, Row{1, 32, 16}, Row{2, 48, 24}}) {
        SCOPED_TRACE(row.load);
        Build(BuildCretaceous, Live(row.load));
        const std::vector<std::wstring> first = {
            L"AUDIO_SEND",    L"AUDIO_SEND",    L"LD_WORLD", L"OT_REFLECTOR", L"OT_REFLECTOR",
            L"M_COORD_LINER", L"M_COORD_LINER", L"M_CLICK",  L"DELAY_BODY"};
        for (std::size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(Net()[static_cast<int>(i)].key, first[i]) << i;
        const std::vector<std::wstring> afterTaps = {
            L"DISTORTION", L"COMPRESSOR",   L"COMP_ELEMENT", L"AM_MATRIX",    L"AM_MODULATOR",
            L"COMPRESSOR", L"COMP_ELEMENT", L"AM_CARRIER",   L"COMP_ELEMENT", L"AM_CARRIER"};
        for (std::size_t i = 0; i < afterTaps.size(); ++i)
            EXPECT_EQ(Net()[kFirstTap + row.taps + static_cast<int>(i)].key, afterTaps[i]) << i;
        // The 19 are the nine objects before the taps and the ten after them. Each tap also has
        // one grain, hence twice the taps: load 0 gives 19 + 20 + 2 · 10 = 59, load 2 gives 19 +
        // 48 + 2 · 24 = 115.
        ASSERT_EQ(static_cast<int>(Net().Objects().size()), 19 + row.oscillators + 2 * row.taps);
        EXPECT_EQ(Net().Count(L"OSCILLATOR"), row.oscillators);
        EXPECT_EQ(Net().Count(L"DELAY_TAP"), row.taps);
        EXPECT_EQ(Net().Count(L"GRAIN"), row.taps);
        // The grains come last, after every oscillator.
        EXPECT_EQ(Net().OfClass(L"GRAIN").front(), 19 + row.taps + row.oscillators);
        EXPECT_EQ(Net()[kLine].children, Net().OfClass(L"DELAY_TAP"));
        const auto& world = Net()[kWorld].children;
        // The two reflectors are attached before the grains, so they hold the first two places and
        // the grains fill the rest.
        ASSERT_EQ(world.size(), static_cast<std::size_t>(2 + row.taps));
        EXPECT_EQ(world[0], kDamper);
        EXPECT_EQ(world[1], kBooster);
    }
}

// Every oscillator's pitch follows mouse x, its mirror in the bank and the
// left limiter's output; every one is reset by the lightning strike.
TEST_F(EffectNetwork, CretaceousOscillatorsModulateTheirMirrors)
{
    struct Row {
        int load, oscillator;
        float mouseGain;
    };
    // The mouse gain is 313 + 1.1 · k / n for oscillator k of n: oscillator 1 of 20 gives 313 +
    // 0.055, and oscillator 24 of 48 gives 313 + 0.55.
    const Row rows[] = {{0, 0, 313.0f}, {0, 1, 313.055f}, {0, 19, 314.045f},
                        {2, 0, 313.0f}, {2, 24, 313.55f}, {2, 47, 313.0f + 1.1f * 47.0f / 48.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE("load " + std::to_string(row.load) + ", O" + std::to_string(row.oscillator));
        Build(BuildCretaceous, Live(row.load));
        const std::vector<int> osc = Net().OfClass(L"OSCILLATOR");
        const int o = osc.at(static_cast<std::size_t>(row.oscillator));
        // The mirror of k is n - 1 - k, so 0 pairs with 19 at load 0 and 24 with 23 at load 2. The
        // counts are even at every load, so no oscillator is its own mirror.
        const int mirror = osc.at(osc.size() - 1 - static_cast<std::size_t>(row.oscillator));
        const Chain chain = ChainOf(Net());
        const auto& pitch = Net().InputOf(o, L"PITCH");
        ASSERT_EQ(pitch.terms.size(), 3u);
        EXPECT_FLOAT_EQ(pitch.GainFrom(kMouseX, L"POS"), row.mouseGain);
        EXPECT_EQ(pitch.GainFrom(mirror, L"OUTPUT"), 1135.06f);
        // This term closes a loop: the bank feeds the fold, the delay line, the taps, the left
        // carrier and the left limiter element, whose output returns to every pitch.
        EXPECT_EQ(pitch.GainFrom(chain.limited[0], L"OUTPUT"), 4400.0f);
        EXPECT_EQ(pitch.BaseSum(), 310.079f);
        EXPECT_EQ(Net()[o].ints.at(L"WAVEFORM"), 2);
        EXPECT_EQ(Net()[o].ints.at(L"SYNC_TRIGGER"), 1);
        EXPECT_EQ(Net().InputOf(o, L"PW").BaseSum(), 0.0f);
        EXPECT_EQ(Net().InputOf(chain.bankSum, L"INPUT").GainFrom(o, L"OUTPUT"), 0.34f);
    }
    // The click object's left trigger has the same number, 1, that the oscillators hold as
    // SYNC_TRIGGER, so the two must change together. The right trigger is looked up with count
    // because at() would throw for a property that was never set.
    EXPECT_EQ(Net()[kClick].ints.at(L"L_TRIGGER"), 1);
    EXPECT_EQ(Net()[kClick].ints.count(L"R_TRIGGER"), 0u);
}

// Tap j's time: 35 ms (even) or 25 ms (odd), plus its grain's x scaled by
// 0.01·j/T, plus mouse x spreading the taps up to about 220 ms.
TEST_F(EffectNetwork, CretaceousTapTimesDriftWithTheGrains)
{
    struct Row {
        int load, tap;
        float base, grainGain, mouseGain, feedback, channelGain;
    };
    // With T taps, the mouse gain of tap j is 210 · (j+3)(j+7) / ((T+3)(T+7)). Tap 0 of 10 gives
    // 210 · 3 · 7 / (13 · 17) = 19.95475. Feedback is 95 / T and the channel gain 0.9 / T in size,
    // so the totals over all taps stay the same when the load changes their number.
    const Row rows[] = {
        {0, 0, 35.0f, 0.0f, 19.95475f, 9.5f, -0.09f},
        {0, 1, 25.0f, 0.001f, 30.40724f, 9.5f, 0.09f},
        {0, 9, 25.0f, 0.009f, 182.4434f, 9.5f, 0.09f},
        {1, 15, 25.0f, 0.01f * 15.0f / 16.0f, 210.0f * 18.0f * 22.0f / (19.0f * 23.0f),
         95.0f / 16.0f, 0.9f / 16.0f},
        {2, 22, 35.0f, 0.01f * 22.0f / 24.0f, 210.0f * 25.0f * 29.0f / (27.0f * 31.0f),
         95.0f / 24.0f, -0.9f / 24.0f},
        {2, 23, 25.0f, 0.01f * 23.0f / 24.0f, 195.6989f, 95.0f / 24.0f, 0.9f / 24.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("load " + std::to_string(row.load) + ", D" + std::to_string(row.tap));
        Build(BuildCretaceous, Live(row.load));
        const int tap = kFirstTap + row.tap;
        // Grain j belongs to tap j, which holds only while both are created in the same order.
        const int grain = Net().OfClass(L"GRAIN").at(static_cast<std::size_t>(row.tap));
        ASSERT_EQ(Net()[tap].key, L"DELAY_TAP");
        EXPECT_EQ(Net()[tap].ints.at(L"ACCURACY"), 1);
        const auto& time = Net().InputOf(tap, L"TIME");
        // Tap 0 has a grain gain of 0, so the gain check alone would not show whether its grain is
        // connected; the count of two terms does.
        ASSERT_EQ(time.terms.size(), 2u);
        EXPECT_EQ(time.BaseSum(), row.base);
        EXPECT_FLOAT_EQ(time.GainFrom(grain, L"POS_X"), row.grainGain);
        EXPECT_FLOAT_EQ(time.GainFrom(kMouseX, L"POS"), row.mouseGain);
        // Feedback is a plain constant: neither the mouse nor a grain changes it.
        EXPECT_TRUE(Net().InputOf(tap, L"FEED_BACK").terms.empty());
        EXPECT_FLOAT_EQ(Net().InputOf(tap, L"FEED_BACK").BaseSum(), row.feedback);
        // Even taps go left with a negative sign, odd taps right.
        const Chain chain = ChainOf(Net());
        const int side = row.tap % 2;
        EXPECT_FLOAT_EQ(Net().InputOf(chain.channel[side], L"INPUT").GainFrom(tap, L"OUTPUT"),
                        row.channelGain);
        // The opposite carrier must get nothing from this tap, or the two sides would mix.
        EXPECT_EQ(Net().InputOf(chain.channel[1 - side], L"INPUT").GainFrom(tap, L"OUTPUT"), 0.0f);
    }
}

TEST_F(EffectNetwork, CretaceousChainFromTheBankToTheOutputs)
{
    Build(BuildCretaceous, Live(0));
    const Chain c = ChainOf(Net());
    // One term per oscillator, 20 at load 0.
    EXPECT_EQ(Net().InputOf(c.bankSum, L"INPUT").terms.size(), 20u);
    EXPECT_EQ(Net()[c.bankSum].parent, c.bankComp);

    struct Comp {
        int object;
        float threshold, ratio;
        int type;
        float attack, release, lookahead;
    };
    // The bank's compressor works at ratio 5 from -20, the limiter at ratio 100 from -12 with
    // shorter times throughout.
    for (const Comp& comp : {Comp{c.bankComp, -20.0f, 5.0f, 1, 6.0f, 40.0f, 4.0f},
                             Comp{c.limiter, -12.0f, 100.0f, 0, 3.0f, 30.0f, 2.0f}}) {
        SCOPED_TRACE(comp.object);
        const auto& o = Net()[comp.object];
        EXPECT_EQ(o.floats.at(L"THRESHOLD"), comp.threshold);
        EXPECT_EQ(o.floats.at(L"RATIO"), comp.ratio);
        EXPECT_EQ(o.ints.at(L"TYPE"), comp.type);
        EXPECT_EQ(o.ints.at(L"LINK"), 1);
        EXPECT_EQ(o.floats.at(L"ATTACK"), comp.attack);
        EXPECT_EQ(o.floats.at(L"RELEASE"), comp.release);
        EXPECT_EQ(o.floats.at(L"LOOKAHEAD"), comp.lookahead);
    }

    EXPECT_EQ(Net().InputOf(c.fold, L"INPUT").GainFrom(c.bankSum, L"OUTPUT"), 1.0f);
    EXPECT_EQ(Net().InputOf(c.fold, L"GAIN").BaseSum(), 0.5f);
    EXPECT_TRUE(Net().InputOf(c.fold, L"GAIN").terms.empty());
    EXPECT_EQ(Net()[c.fold].floats.at(L"PUSH_BACK"), 0.0f);
    EXPECT_EQ(Net()[kLine].floats.at(L"MAX_TIME"), 2000.0f);
    // The fold is the line's sole input. Repeats come from the taps' own FEED_BACK, not from a
    // patch back into the line.
    EXPECT_EQ(Net().InputOf(kLine, L"INPUT").terms.size(), 1u);
    EXPECT_FLOAT_EQ(Net().InputOf(kLine, L"INPUT").GainFrom(c.fold, L"OUTPUT"), 1.1f);

    // Volume: 4.5 at the top of the picture, 0.5 at the bottom.
    EXPECT_EQ(Net()[c.level].parent, c.volume);
    EXPECT_EQ(Net()[c.level].ints.at(L"MODE"), 0);
    // Together with the constant this is 4.5 - 4 · y, so the middle of the picture gives 2.5.
    EXPECT_EQ(Net().InputOf(c.level, L"INPUT").GainFrom(kMouseY, L"POS"), -4.0f);
    EXPECT_EQ(Net().InputOf(c.level, L"INPUT").BaseSum(), 4.5f);

    // Even taps to the left carrier, odd to the right: five each at load 0.
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        EXPECT_EQ(Net()[c.channel[side]].parent, c.volume);
        EXPECT_EQ(Net()[c.limited[side]].parent, c.limiter);
        EXPECT_EQ(Net().InputOf(c.channel[side], L"INPUT").terms.size(), 5u);
        // The carrier comes before the limiter, so the volume set by the mouse changes how hard
        // the limiter works. The factor 1.5 on the send is applied after limiting.
        EXPECT_EQ(Net().InputOf(c.limited[side], L"INPUT").GainFrom(c.channel[side], L"OUTPUT"),
                  1.0f);
        const auto& send = Net().InputOf(side == 0 ? kSendL : kSendR, L"SEND");
        ASSERT_EQ(send.terms.size(), 1u);
        EXPECT_EQ(send.GainFrom(c.limited[side], L"OUTPUT"), 1.5f);
        EXPECT_EQ(send.BaseSum(), 0.0f);
    }
    // One modulator serves both carriers, so left and right share the same volume. It is attached
    // first, ahead of the carriers.
    EXPECT_EQ(Net()[c.volume].children, (std::vector<int>{c.level, c.channel[0], c.channel[1]}));
}

TEST_F(EffectNetwork, CretaceousGrainsDriftBetweenADamperAndABooster)
{
    Build(BuildCretaceous, Live(0));
    struct Wall {
        int object;
        float left, right, reflectance, limitSpeed;
    };
    // The walls leave the strip from x = 0 to x = 1 free between them, and their reflectances are
    // reciprocal: 0.25 · 4 = 1.
    for (const Wall& w : {Wall{kDamper, -1.0f, 0.0f, 0.25f, 26000.0f},
                          Wall{kBooster, 1.0f, 2.0f, 4.0f, 25000.0f}}) {
        SCOPED_TRACE(w.object);
        const auto& o = Net()[w.object];
        EXPECT_EQ(o.parent, kWorld);
        EXPECT_EQ(o.ints.at(L"DIRECTION"), 1);
        EXPECT_EQ(o.floats.at(L"LIMIT_SPEED"), w.limitSpeed);
        // The walls reach from -1 to 2 in height, well beyond the grains, which start at y = 0.1
        // with no vertical speed.
        EXPECT_EQ(o.floats.at(L"TOP"), -1.0f);
        EXPECT_EQ(o.floats.at(L"BOTTOM"), 2.0f);
        EXPECT_EQ(o.floats.at(L"LEFT"), w.left);
        EXPECT_EQ(o.floats.at(L"RIGHT"), w.right);
        EXPECT_EQ(Net().InputOf(w.object, L"REFLECTANCE").BaseSum(), w.reflectance);
        EXPECT_EQ(Net().InputOf(w.object, L"GAIN").BaseSum(), 1.0f);
    }
    EXPECT_EQ(Net()[kMouseX].ints.at(L"XY"), 0);
    EXPECT_EQ(Net()[kMouseY].ints.at(L"XY"), 1);
    const std::vector<int> grains = Net().OfClass(L"GRAIN");
    // Must stop the test on a wrong count, since grains.back() below is undefined on an empty
    // list.
    ASSERT_EQ(grains.size(), 10u);
    for (std::size_t k = 0; k < grains.size(); ++k) {
        SCOPED_TRACE(k);
        const auto& g = Net()[grains[k]];
        EXPECT_EQ(g.parent, kWorld);
        // Start position and speed both rise with k, so no two grains move alike.
        EXPECT_FLOAT_EQ(g.floats.at(L"POS_X"), 0.00123f + 0.001f * static_cast<float>(k));
        EXPECT_EQ(g.floats.at(L"POS_Y"), 0.1f);
        EXPECT_FLOAT_EQ(g.floats.at(L"SPD_X"), 3.32f + 0.2f * static_cast<float>(k));
        EXPECT_EQ(g.floats.at(L"SPD_Y"), 0.0f);
        EXPECT_EQ(g.floats.at(L"AMP"), 1.0f);
    }
    // The last grain, k = 9, as plain figures: 0.00123 + 0.009 and 3.32 + 1.8. They guard against
    // a slip in the formula used by the loop.
    EXPECT_FLOAT_EQ(Net()[grains.back()].floats.at(L"POS_X"), 0.01023f);
    EXPECT_FLOAT_EQ(Net()[grains.back()].floats.at(L"SPD_X"), 5.12f);
}

} // namespace
