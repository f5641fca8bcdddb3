// Groups of steps give the planes that running the steps one by one gives,
// bit for bit: the same networks prepared with grouping on and off
// (DORVE_STEP_GROUPS), for every grouped routine, with click edges, inputs
// that are not numbers, resting oscillators and steps that read each other.
// A NaN matches any NaN: which of two NaN operands an instruction passes on
// depends on the operand order, which the compiler may swap in a
// commutative operation, even between two builds of the scalar code.

#include "support/Network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kFrames = 64;
constexpr int kBlocks = 6;

// Builds a network and returns how many output planes it has.
using Builder = std::function<int(Network&)>;

// Input plane 0: a tone with a NaN, an infinity and a silence in it.
std::vector<float> InputPlane(int block)
{
    std::vector<float> in(kFrames);
    for (int i = 0; i < kFrames; ++i)
        in[static_cast<std::size_t>(i)] = static_cast<float>(
            0.7 * std::sin(0.05 * (block * kFrames + i)));
    if (block == 2)
        in[10] = kNaN;
    if (block == 3)
        in[20] = kInf;
    if (block == 4)
        std::fill(in.begin(), in.end(), 0.0f);
    return in;
}

// The planes of kBlocks blocks, with a press of the left button (trigger
// 1) before blocks 1 and 4 and of the right (trigger 2) before block 3.
std::vector<float> Render(const Builder& build, bool grouping, int rate)
{
    if (grouping)
        unsetenv("DORVE_STEP_GROUPS");
    else
        setenv("DORVE_STEP_GROUPS", "0", 1);
    Network net(SharedEngine(), rate);
    const int click = net.Make(L"M_CLICK");
    net.SetInt(click, L"L_TRIGGER", 1);
    net.SetInt(click, L"R_TRIGGER", 2);
    const int planes = build(net);
    const int prepared = net.Prepare();
    unsetenv("DORVE_STEP_GROUPS");
    EXPECT_EQ(prepared, 0) << net.LastErrorText();
    std::vector<float> all;
    for (int b = 0; b < kBlocks; ++b) {
        if (b == 1 || b == 4)
            net.Api().SetButtonDown(0);
        if (b == 3)
            net.Api().SetButtonDown(1);
        const std::vector<float> out = net.Run(kFrames, planes, InputPlane(b), 123.0f);
        all.insert(all.end(), out.begin(), out.end());
    }
    return all;
}

void ExpectSameBits(const Builder& build, int rate = 48000)
{
    const std::vector<float> grouped = Render(build, true, rate);
    const std::vector<float> single = Render(build, false, rate);
    ASSERT_EQ(grouped.size(), single.size());
    std::size_t differing = 0;
    std::size_t first = 0;
    for (std::size_t i = grouped.size(); i-- > 0;) {
        std::uint32_t a, b;
        std::memcpy(&a, &grouped[i], sizeof a);
        std::memcpy(&b, &single[i], sizeof b);
        if (a != b && !(std::isnan(grouped[i]) && std::isnan(single[i]))) {
            ++differing;
            first = i;
        }
    }
    EXPECT_EQ(differing, 0u) << "first at " << first << ": " << grouped[first] << " grouped, "
                             << single[first] << " one by one";
    // Not a comparison of two silences.
    std::size_t moving = 0;
    for (std::size_t i = 1; i < single.size(); ++i)
        moving += single[i] != single[i - 1];
    EXPECT_GT(moving, single.size() / 64);
}

struct OscRow {
    float pitch;
    float pw;
    float initialPhase;
    int syncTrigger;
};

// Thirteen oscillators of one waveform in creation order: two groups of
// rows, then a chain where each reads the one before it (no group), then
// one read by an earlier oscillator. PW of some comes from a moving sine.
int BuildOscillators(Network& net, int waveform)
{
    const OscRow rows[] = {
        {440.0f, 0.0f, 0.0f, 0},  {-1234.5f, 50.0f, 30.0f, 1},   {0.0f, 0.0f, 90.0f, 0},
        {0.0f, 100.0f, 0.0f, 2},  {1.0e30f, -100.0f, 0.0f, 1},   {kNaN, 0.0f, 45.0f, 0},
        {7000.0f, kNaN, 0.0f, 2}, {23999.0f, 150.0f, 360.0f, 1}, {-kInf, 25.0f, 10.0f, 0},
    };
    const int lfo = net.MakeSine(300.0f);
    int planes = 0;
    std::vector<int> oscs;
    for (const OscRow& row : rows) {
        const int osc = net.Make(L"OSCILLATOR");
        net.SetInt(osc, L"WAVEFORM", waveform);
        net.Base(osc, L"PITCH", row.pitch);
        net.Base(osc, L"PW", row.pw);
        net.Set(osc, L"INITIAL_PHASE", row.initialPhase);
        net.SetInt(osc, L"SYNC_TRIGGER", row.syncTrigger);
        if (row.pw == 25.0f)
            net.Patch(lfo, L"OUTPUT", osc, L"PW", 60.0f);
        oscs.push_back(osc);
    }
    // A chain: each reads the one before it within the sample.
    int previous = oscs[0];
    for (int k = 0; k < 4; ++k) {
        const int osc = net.Make(L"OSCILLATOR");
        net.SetInt(osc, L"WAVEFORM", waveform);
        net.Base(osc, L"PITCH", 500.0f);
        net.Patch(previous, L"OUTPUT", osc, L"PITCH", 200.0f * static_cast<float>(k + 1));
        net.Base(osc, L"PW", 10.0f * static_cast<float>(k));
        net.Patch(previous, L"OUTPUT", osc, L"PW", 20.0f);
        oscs.push_back(osc);
        previous = osc;
    }
    // The first of four reads the last one's output of the previous sample.
    for (int k = 0; k < 4; ++k) {
        const int osc = net.Make(L"OSCILLATOR");
        net.SetInt(osc, L"WAVEFORM", waveform);
        net.Base(osc, L"PITCH", 900.0f + 100.0f * static_cast<float>(k));
        net.Base(osc, L"PW", 0.0f);
        oscs.push_back(osc);
    }
    net.Patch(oscs.back(), L"OUTPUT", oscs[oscs.size() - 4], L"PITCH", 300.0f);
    for (const int osc : oscs) {
        net.Patch(osc, L"OUTPUT", net.Make(L"AUDIO_SEND"), L"SEND");
        ++planes;
    }
    return planes;
}

struct FilterRow {
    float freqHz;
    float q;
    float inputGain;
};

// Filters of one type on the input plane (with its NaN and infinity), FREQ
// moved by a sine: rows with out-of-range and non-numeric settings, then a
// chain in series.
int BuildFilters(Network& net, int type)
{
    const FilterRow rows[] = {
        {1000.0f, 2.0f, 1.0f}, {5.0f, 0.5f, 1.0f},     {30000.0f, 1000.0f, 0.5f},
        {kNaN, 1.0f, 1.0f},    {800.0f, 0.0f, 1.0f},   {12000.0f, kNaN, 1.0f},
        {-500.0f, 3.0f, 1.0f}, {24000.0f, 0.7f, 2.0f}, {150.0f, 40.0f, 1.0f},
    };
    const int rx = net.Make(L"AUDIO_RECEIVE");
    const int lfo = net.MakeSine(700.0f);
    std::vector<int> filters;
    for (const FilterRow& row : rows) {
        const int filter = net.Make(L"FILTER");
        net.SetInt(filter, L"TYPE", type);
        net.Patch(rx, L"RECEIVE", filter, L"INPUT", row.inputGain);
        net.Base(filter, L"FREQ", row.freqHz);
        net.Patch(lfo, L"OUTPUT", filter, L"FREQ", 400.0f);
        net.Base(filter, L"Q", row.q);
        filters.push_back(filter);
    }
    int previous = filters[0];
    for (int k = 0; k < 5; ++k) {
        const int filter = net.Make(L"FILTER");
        net.SetInt(filter, L"TYPE", type);
        net.Patch(previous, L"OUTPUT", filter, L"INPUT");
        net.Base(filter, L"FREQ", 3000.0f);
        net.Base(filter, L"Q", 1.0f);
        filters.push_back(filter);
        previous = filter;
    }
    for (const int filter : filters)
        net.Patch(filter, L"OUTPUT", net.Make(L"AUDIO_SEND"), L"SEND");
    return static_cast<int>(filters.size());
}

TEST(StepGroups, OscillatorsGiveTheSameBitsGroupedOrOneByOne)
{
    for (int waveform = 0; waveform < 3; ++waveform) {
        SCOPED_TRACE(testing::Message() << "waveform " << waveform);
        ExpectSameBits([waveform](Network& net) { return BuildOscillators(net, waveform); });
    }
}

// Long runs of sine oscillator groups, which the wide forms take several
// pairs side by side: 52 oscillators, thirteen groups in creation order,
// PITCH and PW now constants, now read from a moving sine (PW so in a
// few groups only), some with sync triggers; one in the fourth group reads
// an oscillator of the second, which must come out as it does one by one.
int BuildLongRuns(Network& net)
{
    const int lfo = net.Make(L"OSCILLATOR");
    net.SetInt(lfo, L"WAVEFORM", 1);
    net.Base(lfo, L"PITCH", 37.0f);
    net.Base(lfo, L"PW", 0.0f);
    std::vector<int> oscs;
    for (int k = 0; k < 52; ++k) {
        const int osc = net.Make(L"OSCILLATOR");
        net.SetInt(osc, L"WAVEFORM", 2);
        net.Base(osc, L"PITCH", 55.0f + 97.0f * static_cast<float>(k));
        net.Base(osc, L"PW", k % 13 == 5 ? 40.0f : 0.0f);
        net.SetInt(osc, L"SYNC_TRIGGER", k % 7 == 3 ? 1 : 0);
        if (k % 3 == 1)
            net.Patch(lfo, L"OUTPUT", osc, L"PITCH", 300.0f);
        if (k / 4 == 6 || k / 4 == 11)
            net.Patch(lfo, L"OUTPUT", osc, L"PW", 30.0f);
        oscs.push_back(osc);
    }
    net.Patch(oscs[5], L"OUTPUT", oscs[13], L"PITCH", 500.0f);
    for (const int osc : oscs)
        net.Patch(osc, L"OUTPUT", net.Make(L"AUDIO_SEND"), L"SEND");
    return static_cast<int>(oscs.size());
}

TEST(StepGroups, LongRunsOfSineOscillatorsGiveTheSameBitsGroupedOrOneByOne)
{
    ExpectSameBits(BuildLongRuns);
}

TEST(StepGroups, FiltersGiveTheSameBitsGroupedOrOneByOne)
{
    for (int type = 0; type < 3; ++type) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        ExpectSameBits([type](Network& net) { return BuildFilters(net, type); });
    }
}

// Groups that read other groups' outputs: eight oscillators feeding eight
// filters one to one. Made all oscillators first, the cells of each four
// lie in a row (one load and one store per port and output); made in
// pairs, every other cell is theirs (read and written lane by lane).
TEST(StepGroups, GroupsFedByGroupsGiveTheSameBitsWhateverTheCellLayout)
{
    for (const bool inARow : {true, false}) {
        SCOPED_TRACE(inARow ? "cells in a row" : "cells interleaved");
        ExpectSameBits([inARow](Network& net) {
            const int lfo = net.MakeSine(3.0f);
            const float pitches[] = {220.0f, kNaN, 0.0f, 5000.0f, -330.0f, 1.0e9f, 60.0f, 12000.0f};
            std::vector<int> oscs;
            std::vector<int> filters;
            for (int k = 0; k < 8; ++k) {
                const int osc = net.Make(L"OSCILLATOR");
                net.SetInt(osc, L"WAVEFORM", k % 3);
                net.Base(osc, L"PITCH", pitches[k]);
                net.Base(osc, L"PW", 0.0f);
                oscs.push_back(osc);
                if (!inARow)
                    filters.push_back(net.Make(L"FILTER"));
            }
            if (inARow)
                for (int k = 0; k < 8; ++k)
                    filters.push_back(net.Make(L"FILTER"));
            for (int k = 0; k < 8; ++k) {
                net.Patch(oscs[k], L"OUTPUT", filters[k], L"INPUT", k == 3 ? 1.0f : 0.5f);
                net.Base(filters[k], L"FREQ", 400.0f * static_cast<float>(k + 1));
                net.Patch(lfo, L"OUTPUT", filters[k], L"FREQ", 300.0f);
                net.Base(filters[k], L"Q", 0.5f + static_cast<float>(k));
                net.Patch(filters[k], L"OUTPUT", net.Make(L"AUDIO_SEND"), L"SEND");
            }
            return 8;
        });
    }
}

// Oscillators and filters interleaved with other classes: runs broken by
// a distortion, and groups inside a resampler's sub-program.
TEST(StepGroups, MixedNetworksGiveTheSameBits)
{
    ExpectSameBits([](Network& net) {
        const int rx = net.Make(L"AUDIO_RECEIVE");
        int planes = 0;
        for (int k = 0; k < 7; ++k) {
            const int osc = net.Make(L"OSCILLATOR");
            net.SetInt(osc, L"WAVEFORM", 2);
            net.Base(osc, L"PITCH", 100.0f * static_cast<float>(k + 1));
            net.Patch(rx, L"RECEIVE", osc, L"PITCH", 50.0f);
            net.Base(osc, L"PW", 0.0f);
            if (k == 5) {
                const int fold = net.Make(L"DISTORTION");
                net.Patch(osc, L"OUTPUT", fold, L"INPUT");
                net.Base(fold, L"GAIN", 3.0f);
            }
            net.Patch(osc, L"OUTPUT", net.Make(L"AUDIO_SEND"), L"SEND");
            ++planes;
        }
        const int resampler = net.Make(L"RESAMPLER");
        net.Base(resampler, L"SAMPLING_RATE", 32000.0f);
        net.Base(resampler, L"ALIAS", 0.0f);
        const int entrance = net.Make(L"RS_ENTRANCE");
        net.Append(resampler, entrance);
        net.Patch(rx, L"RECEIVE", entrance, L"RECEIVE");
        const int exit = net.Make(L"RS_EXIT");
        net.Append(resampler, exit);
        for (int k = 0; k < 8; ++k) {
            const int filter = net.Make(L"FILTER");
            net.SetInt(filter, L"TYPE", 2);
            net.Append(resampler, filter);
            net.Patch(entrance, L"SEND", filter, L"INPUT");
            net.Base(filter, L"FREQ", 500.0f * static_cast<float>(k + 1));
            net.Base(filter, L"Q", 2.0f);
            net.Patch(filter, L"OUTPUT", exit, L"RECEIVE", 0.125f);
        }
        net.Patch(exit, L"SEND", net.Make(L"AUDIO_SEND"), L"SEND");
        return planes + 1;
    });
}

// One delay line of 3 ms (145 values, so that reads wrap round it) fed by a
// tone, with `linear` linear taps, two constant and two sinc taps appended
// among them, every tap and THRU to a plane of its own. The linear taps'
// ports take every form a group reads, four taps at a time in turn from
// `firstKind`: 0, bases alone, with a FEED_BACK of 0 (which adds nothing)
// among them; 1, each TIME from its own sine, the four cells in a row; 2,
// one sine for all four TIMEs and a moving FEED_BACK; 3, each lane its own
// kind (the input plane with its NaN and infinity, two terms, beyond
// MAX_TIME, below 0.1, FEED_BACK beyond 99.9 either way or not a number).
int BuildDelayTaps(Network& net, int linear, int firstKind)
{
    const int rx = net.Make(L"AUDIO_RECEIVE");
    std::vector<int> sines;
    for (int k = 0; k < 4; ++k)
        sines.push_back(net.MakeSine(30.0f + 70.0f * static_cast<float>(k)));
    const int tone = net.MakeSine(440.0f);
    const int delay = net.Make(L"DELAY_BODY");
    net.Set(delay, L"MAX_TIME", 3.0f);
    net.Patch(tone, L"OUTPUT", delay, L"INPUT", 0.5f);
    std::vector<int> taps;
    auto constant = [&](float timeMs, float feedback) {
        const int tap = net.Make(L"DELAY_TAP_C");
        net.Set(tap, L"TIME", timeMs);
        net.Set(tap, L"FEED_BACK", feedback);
        net.Append(delay, tap);
        taps.push_back(tap);
    };
    auto patchable = [&](int accuracy, float timeMs, float feedback) {
        const int tap = net.Make(L"DELAY_TAP");
        net.SetInt(tap, L"ACCURACY", accuracy);
        net.Base(tap, L"TIME", timeMs);
        net.Base(tap, L"FEED_BACK", feedback);
        net.Append(delay, tap);
        taps.push_back(tap);
        return tap;
    };
    constant(1.0f, 10.0f);
    patchable(1, 2.2f, -5.0f);
    for (int k = 0; k < linear; ++k) {
        const int lane = k % 4;
        const float spread = 0.1f * static_cast<float>(k);
        switch ((firstKind + k / 4) % 4) {
        case 0:
            patchable(0, 0.4f + spread, lane == 2 ? 0.0f : 3.0f + static_cast<float>(lane));
            break;
        case 1:
            net.Patch(sines[static_cast<std::size_t>(lane)], L"OUTPUT",
                      patchable(0, 1.5f + spread, 4.0f), L"TIME", 0.9f);
            break;
        case 2: {
            const int tap = patchable(0, 1.0f + spread, 2.0f);
            net.Patch(sines[0], L"OUTPUT", tap, L"TIME", 0.7f);
            net.Patch(sines[1], L"OUTPUT", tap, L"FEED_BACK", 6.0f);
            break;
        }
        default: {
            const float times[] = {1.0f, 1.2f, 10.0f, -1.0f};
            const float feedbacks[] = {150.0f, -150.0f, kNaN, 0.0f};
            const int tap = patchable(0, times[lane], feedbacks[lane]);
            if (lane == 0)
                net.Patch(rx, L"RECEIVE", tap, L"TIME", 0.5f);
            if (lane == 1) {
                net.Patch(sines[2], L"OUTPUT", tap, L"TIME", 0.3f);
                net.Patch(sines[3], L"OUTPUT", tap, L"TIME", 0.2f);
            }
            break;
        }
        }
        if (k == 5)
            constant(2.5f, 0.0f);
        if (k == 6)
            patchable(1, 0.7f, 8.0f);
    }
    for (const int tap : taps)
        net.Patch(tap, L"OUTPUT", net.Make(L"AUDIO_SEND"), L"SEND");
    net.Patch(delay, L"THRU", net.Make(L"AUDIO_SEND"), L"SEND");
    return static_cast<int>(taps.size()) + 1;
}

// Every kind of group alone (four lanes) and in pairs (eight lanes where the
// processor has AVX2), and a pair, a group and two taps over.
TEST(StepGroups, DelayTapsGiveTheSameBitsInGroupsOrOneByOne)
{
    struct Case {
        int linear;
        int firstKind;
    } const cases[] = {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {8, 0}, {8, 2}, {14, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.linear << " linear taps from kind " << c.firstKind);
        ExpectSameBits([c](Network& net) { return BuildDelayTaps(net, c.linear, c.firstKind); });
    }
}

// At a rate of 0 the line holds one value and every linear tap's read
// position lies past the guard values: each read takes its position modulo
// the line length, in every group.
TEST(StepGroups, DelayTapsReadingRoundAOneValueLineGiveTheSameBits)
{
    ExpectSameBits(
        [](Network& net) {
            const int rx = net.Make(L"AUDIO_RECEIVE");
            const int delay = net.Make(L"DELAY_BODY");
            net.Patch(rx, L"RECEIVE", delay, L"INPUT");
            for (int k = 0; k < 12; ++k) {
                const int tap = net.Make(L"DELAY_TAP");
                net.Base(tap, L"TIME", 1.0f + static_cast<float>(k));
                net.Base(tap, L"FEED_BACK", 0.0f);
                net.Append(delay, tap);
                net.Patch(tap, L"OUTPUT", net.Make(L"AUDIO_SEND"), L"SEND");
            }
            return 12;
        },
        0);
}

} // namespace
