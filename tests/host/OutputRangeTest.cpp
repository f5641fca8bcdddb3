// The output devices' number ranges, and the 16-bit integers the wave
// devices and 16-bit recordings store.

#include "host/core/OutputRange.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(OutputRange, EachDeviceHasItsRange)
{
    // ±0.9999 as 32-bit floats for the pro-audio driver.
    EXPECT_EQ(kAsioOutputRange.gain, 1.0f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(kAsioOutputRange.clipHigh), 0x3F7FF972u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(kAsioOutputRange.clipLow), 0xBF7FF972u);
    // The 16-bit range less one step at each end for the wave devices.
    EXPECT_EQ(kMmeOutputRange.gain, 32768.0f);
    EXPECT_EQ(kMmeOutputRange.clipHigh, 32766.0f);
    EXPECT_EQ(kMmeOutputRange.clipLow, -32767.0f);
}

TEST(OutputRange, BringsEverySampleIntoTheRangeAndNoNaNThrough)
{
    const struct {
        float engine;
        float asio;
        float mme;
    } rows[] = {
        {0.0f, 0.0f, 0.0f},
        {0.5f, 0.5f, 16384.0f},
        {-1.0f, -0.9999f, -32767.0f},
        {1.0f, 0.9999f, 32766.0f},
        {0.99995f, 0.9999f, 32766.0f},
        {kInf, 0.9999f, 32766.0f},
        {-kInf, -0.9999f, -32767.0f},
        {kNaN, 0.0f, 0.0f},
        {-kNaN, 0.0f, 0.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.engine);
        float asio = row.engine;
        float mme = row.engine;
        BringIntoRange(kAsioOutputRange, &asio, 1);
        BringIntoRange(kMmeOutputRange, &mme, 1);
        EXPECT_EQ(asio, row.asio);
        EXPECT_EQ(mme, row.mme);
    }
    // Clip high 0: no clipping at all, whatever clip low is.
    float samples[] = {2.0f, -2.0f, kInf};
    BringIntoRange({1.0f, 0.0f, -0.5f}, samples, 3);
    EXPECT_EQ(samples[0], 2.0f);
    EXPECT_EQ(samples[1], -2.0f);
    EXPECT_EQ(samples[2], kInf);
}

TEST(OutputRange, SixteenBitSamplesAreClippedAndTruncatedTowardZero)
{
    const struct {
        float scaled;
        std::int16_t stored;
    } rows[] = {
        {16384.0f, 16384}, {1.9f, 1},         {-1.9f, -1},         {-0.5f, 0},
        {32766.9f, 32766}, {32767.0f, 32766}, {-32767.9f, -32767}, {-32768.0f, -32767},
        {1e30f, 32766},    {-1e30f, -32767},  {kInf, 32766},       {-kInf, -32767},
        {kNaN, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.scaled);
        EXPECT_EQ(ToInt16Sample(row.scaled), row.stored);
    }
}

} // namespace
