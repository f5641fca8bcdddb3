// The bridge between a server's periods and the host's fixed blocks: for
// any sequence of periods the output is the input delayed by exactly one
// block less one frame, with no frame lost, repeated or out of place; the
// host's halves alternate; a period out of range leaves everything as it
// was; and a cycle allocates nothing.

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
// ramp as input (exact in floats up to 2^24), and checks every output frame.
void RunPeriods(int blockFrames, const std::vector<int>& periods)
{
    Host host(blockFrames);
    PeriodAdapter adapter;
    ASSERT_TRUE(adapter.Prepare({host.Half(host.in)}, {host.Half(host.left), host.Half(host.right)},
                                blockFrames));
    ASSERT_EQ(adapter.AddedLatency(), blockFrames - 1);
    const int lag = blockFrames - 1;
    std::vector<float> in(PeriodAdapter::kMaxPeriod), left(in.size()), right(in.size());
    int at = 0;
    for (std::size_t k = 0; k < periods.size(); ++k) {
        const int n = periods[k];
        for (int i = 0; i < n; ++i)
            in[static_cast<std::size_t>(i)] = static_cast<float>(at + i + 1);
        const float* input[] = {in.data()};
        float* output[] = {left.data(), right.data()};
        ASSERT_TRUE(adapter.Cycle(input, output, n, Host::Switch, &host)) << k;
        for (int i = 0; i < n; ++i) {
            const int source = at + i - lag;
            const float expected = source < 0 ? 0.0f : static_cast<float>(source + 1);
            ASSERT_EQ(left[static_cast<std::size_t>(i)], expected)
                << "cycle " << k << " frame " << i;
            ASSERT_EQ(right[static_cast<std::size_t>(i)], -0.5f * expected)
                << "cycle " << k << " frame " << i;
        }
        at += n;
    }
    // Exactly the blocks the output needed, halves taken in turn.
    const int blocks = (at - lag + blockFrames - 1) / blockFrames;
    ASSERT_EQ(static_cast<int>(host.halves.size()), at > lag ? blocks : 0);
    for (std::size_t b = 0; b < host.halves.size(); ++b)
        ASSERT_EQ(host.halves[b], static_cast<int>(b % 2)) << b;
}

TEST(PeriodAdapter, TheOutputIsTheInputOneBlockLessAFrameLaterThroughAnyPeriods)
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
    // The lead of silence is still whole: 63 frames of it, then the input.
    ASSERT_TRUE(adapter.Cycle(input, output, 64, Host::Switch, &host));
    EXPECT_EQ(left[62], 0.0f);
    EXPECT_EQ(left[63], 1.0f);
}

TEST(PeriodAdapter, RestartBeginsAgainWithTheLeadOfSilenceAndTheFirstHalf)
{
    Host host(4);
    PeriodAdapter adapter;
    ASSERT_TRUE(
        adapter.Prepare({host.Half(host.in)}, {host.Half(host.left), host.Half(host.right)}, 4));
    std::vector<float> in(8, 1.0f), left(8), right(8);
    const float* input[] = {in.data()};
    float* output[] = {left.data(), right.data()};
    ASSERT_TRUE(adapter.Cycle(input, output, 5, Host::Switch, &host));
    adapter.Restart();
    host.halves.clear();
    ASSERT_TRUE(adapter.Cycle(input, output, 4, Host::Switch, &host));
    EXPECT_EQ(std::vector<float>(left.begin(), left.begin() + 4),
              (std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f}));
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
