// The bridge between a server's periods and the host's fixed blocks: for
// any sequence of periods the output is the input with nothing lost,
// repeated or out of place, delayed only by the silence that periods which
// are not a multiple of the block call for, taken when such a period
// comes; the host's halves alternate; a period out of range leaves
// everything as it was; and a cycle allocates nothing.

#include "platform/drivers/PeriodAdapter.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using platform::drivers::PeriodAdapter;

// A host of one input and two outputs: left = input, right = -input / 2.
// Keeps the halves it was given, to check that they alternate.
struct Host {
    explicit Host(int blockFrames)
        : frames(blockFrames), in(2 * static_cast<std::size_t>(blockFrames)), left(in.size()),
          right(in.size())
    {
        halves.reserve(1 << 16);
    }

    static void Switch(void* self, int bufferIndex)
    {
        auto* host = static_cast<Host*>(self);
        host->halves.push_back(bufferIndex);
        const std::size_t at = static_cast<std::size_t>(bufferIndex * host->frames);
        for (std::size_t i = at; i < at + static_cast<std::size_t>(host->frames); ++i) {
            host->left[i] = host->in[i];
            host->right[i] = -0.5f * host->in[i];
        }
    }

    PeriodAdapter::Halves Half(std::vector<float>& plane)
    {
        return {{plane.data(), plane.data() + frames}};
    }

    int frames;
    std::vector<float> in, left, right;
    std::vector<int> halves;
};

// Runs the periods through an adapter over blocks of `blockFrames` with a
// ramp from 1 as input (exact in floats up to 2^24), then enough cycles of
// the last period for every silence taken to come out, and checks every
// output frame: the ramp, each value once and in order, with exactly as
// many frames of silence between as the lag the adapter reports, which
// grows only when the period changes. Returns the lag after each cycle.
std::vector<int> RunPeriods(int blockFrames, std::vector<int> periods)
{
    Host host(blockFrames);
    PeriodAdapter adapter;
    EXPECT_TRUE(adapter.Prepare({host.Half(host.in)}, {host.Half(host.left), host.Half(host.right)},
                                blockFrames));
    EXPECT_EQ(adapter.AddedLatency(), 0);
    const std::size_t asked = periods.size();
    for (int tail = 0; tail < 2 * blockFrames; tail += periods.back())
        periods.push_back(periods.back());
    std::vector<float> in(PeriodAdapter::kMaxPeriod), left(in.size()), right(in.size());
    std::vector<int> lags;
    int at = 0;
    int sounding = 0;
    int silent = 0;
    for (std::size_t k = 0; k < periods.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "cycle " << k);
        const int n = periods[k];
        for (int i = 0; i < n; ++i)
            in[static_cast<std::size_t>(i)] = static_cast<float>(at + i + 1);
        const float* input[] = {in.data()};
        float* output[] = {left.data(), right.data()};
        const int lagBefore = adapter.AddedLatency();
        EXPECT_TRUE(adapter.Cycle(input, output, n, Host::Switch, &host));
        const int lag = adapter.AddedLatency();
        for (int i = 0; i < n; ++i) {
            const float value = left[static_cast<std::size_t>(i)];
            EXPECT_EQ(right[static_cast<std::size_t>(i)], -0.5f * value) << "frame " << i;
            if (value == 0.0f) {
                ++silent;
                continue;
            }
            ++sounding;
            if (value != static_cast<float>(sounding)) {
                ADD_FAILURE() << "frame " << i << ": " << value << " for " << sounding;
                return lags;
            }
        }
        at += n;
        EXPECT_LE(silent, lag);
        EXPECT_LT(lag, blockFrames);
        if (k > 0 && periods[k] == periods[k - 1])
            EXPECT_EQ(lag, lagBefore) << "a lag taken while the period held";
        else
            EXPECT_GE(lag, lagBefore);
        if (k < asked)
            lags.push_back(lag);
    }
    EXPECT_EQ(silent, adapter.AddedLatency()) << "all the silence taken came out";
    // Exactly the blocks the output needed, halves taken in turn.
    const int rendered = static_cast<int>(host.halves.size()) * blockFrames;
    EXPECT_LE(rendered, at);
    EXPECT_LE(at - rendered, adapter.AddedLatency());
    for (std::size_t b = 0; b < host.halves.size(); ++b)
        EXPECT_EQ(host.halves[b], static_cast<int>(b % 2)) << b;
    return lags;
}

TEST(PeriodAdapter, TheOutputIsTheInputWithOnlyTheSilenceThePeriodsNeedThroughAnyPeriods)
{
    std::mt19937 random(27);
    std::uniform_int_distribution<int> anyPeriod(1, PeriodAdapter::kMaxPeriod);
    std::vector<int> randomPeriods;
    for (int k = 0; k < 200; ++k)
        randomPeriods.push_back(anyPeriod(random));
    const struct {
        const char* what;
        int blockFrames;
        std::vector<int> periods;
    } rows[] = {
        {"the host's own period", 256, std::vector<int>(40, 256)},
        {"smaller, then larger, then back",
         256,
         {256, 256, 128, 128, 128, 512, 512, 1024, 256, 64, 64, 64, 256}},
        {"periods of one frame", 256, std::vector<int>(700, 1)},
        {"the largest period", 256, {PeriodAdapter::kMaxPeriod, 3, PeriodAdapter::kMaxPeriod}},
        {"sizes that share no factor", 1000, {441, 1024, 7, 4999, 1000, 999, 1001}},
        {"blocks of one frame", 1, {1, 5, 128, 1, 4096}},
        {"blocks larger than any period", 10000, std::vector<int>(30, 1024)},
        {"any periods", 384, randomPeriods},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RunPeriods(row.blockFrames, row.periods);
    }
}

// The lag after each cycle: none while the period is a multiple of the
// block, then what each new period needs, taken at its first cycle and
// kept.
TEST(PeriodAdapter, TheLagIsTakenWhenAPeriodCallsForIt)
{
    const struct {
        const char* what;
        int blockFrames;
        std::vector<int> periods;
        std::vector<int> lags;
    } rows[] = {
        {"multiples of the block", 256, {256, 512, 1024, 256}, {0, 0, 0, 0}},
        {"half a block, then multiples again",
         256,
         {256, 256, 128, 128, 1024, 256},
         {0, 0, 128, 128, 128, 128}},
        {"a period that needs no more than the lag taken", 256, {128, 384, 128}, {128, 128, 128}},
        {"periods of one frame need all but one frame of a block", 256, {256, 1, 1}, {0, 255, 255}},
        {"a block smaller than the period", 64, {96, 96}, {32, 32}},
        {"blocks of one frame never lag", 1, {1, 5, 4096}, {0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(RunPeriods(row.blockFrames, row.periods), row.lags);
    }
}

TEST(PeriodAdapter, APeriodOutOfRangeLeavesEverythingAsItWas)
{
    Host host(64);
    PeriodAdapter adapter;
    ASSERT_TRUE(
        adapter.Prepare({host.Half(host.in)}, {host.Half(host.left), host.Half(host.right)}, 64));
    std::vector<float> in(PeriodAdapter::kMaxPeriod + 1, 1.0f);
    std::vector<float> left(in.size(), 7.0f), right(in.size(), 7.0f);
    const float* input[] = {in.data()};
    float* output[] = {left.data(), right.data()};
    for (int frames : {0, -1, PeriodAdapter::kMaxPeriod + 1}) {
        SCOPED_TRACE(frames);
        EXPECT_FALSE(adapter.Cycle(input, output, frames, Host::Switch, &host));
        EXPECT_EQ(left.front(), 7.0f);
        EXPECT_EQ(host.halves.size(), 0u);
    }
    // Nothing was taken: the block's own period plays the input at once.
    ASSERT_TRUE(adapter.Cycle(input, output, 64, Host::Switch, &host));
    EXPECT_EQ(left[0], 1.0f);
    EXPECT_EQ(adapter.AddedLatency(), 0);
}

TEST(PeriodAdapter, RestartBeginsAgainWithoutLagAndWithTheFirstHalf)
{
    Host host(4);
    PeriodAdapter adapter;
    ASSERT_TRUE(
        adapter.Prepare({host.Half(host.in)}, {host.Half(host.left), host.Half(host.right)}, 4));
    std::vector<float> in(8, 1.0f), left(8), right(8);
    const float* input[] = {in.data()};
    float* output[] = {left.data(), right.data()};
    ASSERT_TRUE(adapter.Cycle(input, output, 5, Host::Switch, &host));
    EXPECT_EQ(adapter.AddedLatency(), 3);
    adapter.Restart();
    EXPECT_EQ(adapter.AddedLatency(), 0);
    host.halves.clear();
    ASSERT_TRUE(adapter.Cycle(input, output, 4, Host::Switch, &host));
    EXPECT_EQ(std::vector<float>(left.begin(), left.begin() + 4),
              (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(host.halves, std::vector<int>{0});
}

TEST(PeriodAdapter, ACycleAllocatesNothing)
{
    Host host(256);
    PeriodAdapter adapter;
    ASSERT_TRUE(
        adapter.Prepare({host.Half(host.in)}, {host.Half(host.left), host.Half(host.right)}, 256));
    std::vector<float> in(PeriodAdapter::kMaxPeriod), left(in.size()), right(in.size());
    const float* input[] = {in.data()};
    float* output[] = {left.data(), right.data()};
    AllocationCounter counter;
    for (int frames : {256, 128, 8192, 1, 333})
        ASSERT_TRUE(adapter.Cycle(input, output, frames, Host::Switch, &host));
    EXPECT_EQ(counter.Count(), 0u);
}

} // namespace
