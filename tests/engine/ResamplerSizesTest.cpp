// The resampler's history sizes and the windows of its input kernel.

#include "engine/dsp_objects/ResamplerSizes.h"
#include "engine/dsp_objects/Resampler.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using DSP_OBJECTS::ResamplerSizes;
using DSP_OBJECTS::ResamplerWindow;

// Checks the history lengths and latency figures that SizeResampler derives from the engine rate,
// rate limits and latency, and the ring ranges that ResamplerWindow::Newest picks for the kernel.
// A window is up to two half-open ranges of the ring, the second holding the older values left at
// its end when the reach wraps past slot 0. Unusable rates must give no size, while oversized or
// NaN delays must give the whole ring.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The engine's windowed-sinc table descriptor; sizing reads only its shape.
LookupTable SincShape()
{
    LookupTable t;
    t.scale = 2730.0f;
    t.n = 32768;
    t.negN = -32768;
    t.nFloat = 32768.0f;
    return t;
}

// ---------------------------------------------------------------- sizes

TEST(ResamplerSizes, HistoryLengthsAt48kHz)
{
    struct Case {
        float minRate, maxRate, latencyMs;
        int inLength, outLength;
        float fixedLatency;
    };
    // The last column is the latency in samples: 0.5 ms at 48 samples per ms is 24, and 10 ms is
    // 480.
    const Case cases[] = {
        {1000, 1000000, 0.5f, 640, 536, 24}, {1000, 1000000, 10, 1096, 10036, 480},
        {1000, 1000000, 0, 1356, 580, 0},    {8000, 56000, 0, 172, 36, 0},
        {48000, 96000, 0, 32, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minRate << " " << c.maxRate << " " << c.latencyMs);
        ResamplerSizes s;
        ASSERT_TRUE(DSP_OBJECTS::SizeResampler(48000.0f, c.minRate, c.maxRate, c.latencyMs,
                                               SincShape(), s));
        EXPECT_EQ(s.inLength, c.inLength);
        EXPECT_EQ(s.outLength, c.outLength);
        EXPECT_FLOAT_EQ(s.halfWidth, 12.8f);
        // A positive latency is fixed and leaves the scale at zero. With zero latency the scale is
        // instead the engine rate times the half width, 48000 * 12.8 = 614400.
        if (c.latencyMs > 0) {
            EXPECT_EQ(s.fixedLatency, c.fixedLatency);
            EXPECT_EQ(s.minLatencyScale, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(s.minLatencyScale, 48000.0f * 12.8f);
        }
    }
}

TEST(ResamplerSizes, NoSizeForAnEngineRateOfZeroOrBelow)
{
    ResamplerSizes s;
    // NaN needs its own case because every ordered comparison with it is false, so a test for rate
    // <= 0 would let it through.
    for (const float rate : {0.0f, -48000.0f, kNaN}) {
        SCOPED_TRACE(rate);
        EXPECT_FALSE(DSP_OBJECTS::SizeResampler(rate, 1000, 1000000, 0, SincShape(), s));
        EXPECT_FALSE(DSP_OBJECTS::SizeResampler(rate, 1000, 1000000, 0.5f, SincShape(), s));
    }
}

// -------------------------------------------------------------- windows

TEST(ResamplerWindow, NewestValuesReachedByTheKernel)
{
    struct Case {
        int writePos, length;
        float delay;
        ResamplerWindow expected;
    };
    // 2 × 78.3 + 3 reaches 160 slots back; the start is widened to a
    // multiple of 4.
    const Case cases[] = {
        {170, 172, 78.3f, {8, 170, 0, 0}},     {10, 172, 78.3f, {0, 10, 20, 172}},
        {100, 172, 78.3f, {0, 100, 112, 172}}, {0, 172, 78.3f, {0, 0, 12, 172}},
        {3, 172, 78.3f, {0, 3, 12, 172}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writePos);
        // From position 10, 160 slots back is -150, which wraps to 22 and widens down to 20. The
        // ranges 0 to 10 and 20 to 172 then hold 10 + 152 = 162 values.
        const ResamplerWindow w = ResamplerWindow::Newest(c.writePos, c.length, c.delay);
        EXPECT_EQ(w.firstBegin, c.expected.firstBegin);
        EXPECT_EQ(w.firstEnd, c.expected.firstEnd);
        EXPECT_EQ(w.secondBegin, c.expected.secondBegin);
        EXPECT_EQ(w.secondEnd, c.expected.secondEnd);
    }
    EXPECT_EQ(ResamplerWindow::Newest(170, 172, 78.3f).Length(), 162);
    EXPECT_EQ(ResamplerWindow::Newest(10, 172, 78.3f).Length(), 162);
    EXPECT_EQ(ResamplerWindow::Newest(100, 172, 78.3f).Length(), 160);
}

TEST(ResamplerWindow, WholeRingWhenTheReachFillsIt)
{
    // N1 = 32 and L = 14.3: 2L + 3 rounds up to 32 at every write position.
    for (int pos = 0; pos < 32; ++pos) {
        SCOPED_TRACE(pos);
        const ResamplerWindow w = ResamplerWindow::Newest(pos, 32, 14.3f);
        // A full reach gives a single range from slot 0, not two ranges split at the write
        // position.
        EXPECT_EQ(w.firstBegin, 0);
        EXPECT_EQ(w.firstEnd, 32);
        EXPECT_EQ(w.Length(), 32);
    }
    // None of these delays gives a reach that fits an int, and converting such a float is
    // undefined in C++; the expected answer is all 172 slots.
    for (const float delay : {1e30f, std::numeric_limits<float>::infinity(), kNaN}) {
        SCOPED_TRACE(delay);
        EXPECT_EQ(ResamplerWindow::Newest(5, 172, delay).Length(), 172);
    }
}

} // namespace
