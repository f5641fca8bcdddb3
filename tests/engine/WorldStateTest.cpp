// White-box checks of the particle worlds' state: the slot layout of a
// low-density world, the life tables, the high-density world's ring and
// emission, the sensor table's guards, and whole draws of the random
// generators from several threads.

#include "engine/core/DSPBuildContext.h"
#include "engine/motion_objects/MotionRandom.h"
#include "engine/motion_objects/World.h"
#include "engine/motion_objects/co_Grain.h"
#include "engine/motion_objects/co_LoWorld.h"
#include "engine/motion_objects/co_Sensor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using namespace MOTION_OBJECTS;

// A low-density world with a sensor and three grains, prepared when the next
// free slot is 5: TOTAL takes slot 5, then each grain output a block that
// starts on a multiple of four.
TEST(WorldState, SlotLayoutOfALowDensityWorld)
{
    DSPEngine engine;
    DSPBuildContext context;
    context.Begin(&engine, 48000);
    context.nextSlot = 5;
    co_LoWorld world;
    co_Sensor sensor;
    ASSERT_EQ(sensor.SetValueInt(co_Sensor::kFunctionType, 1), 0);
    co_Grain grains[3];
    for (co_Grain& g : grains) {
        for (const int prop : {co_Grain::kPosX, co_Grain::kPosY, co_Grain::kSpdX, co_Grain::kSpdY})
            ASSERT_EQ(g.SetValueFloat(prop, 0.0f), 0);
        ASSERT_EQ(world.AppendChild(&g), 0);
    }
    ASSERT_EQ(world.AppendChild(&sensor), 0);
    ASSERT_EQ(world.AllocateOutputs(context), 0);
    EXPECT_EQ(sensor.GetSlot(co_Sensor::kTotal), 5);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(grains[k].GetSlot(co_Grain::kPosX), 8 + k);
        EXPECT_EQ(grains[k].GetSlot(co_Grain::kPosY), 12 + k);
        EXPECT_EQ(grains[k].GetSlot(co_Grain::kInvSense), 16 + k);
    }
    EXPECT_EQ(context.nextSlot, 19);
    EXPECT_EQ(world.ReleaseDSP(), 0);
    EXPECT_EQ(world.ReleaseDSP(), 0);
}

std::vector<float> LifeTable(int n, int curve)
{
    std::vector<float> table(2 * static_cast<std::size_t>(n));
    FillLifeCurveTable(table.data(), n, curve);
    return table;
}

// LIFE 0.1, 1 and 1000 ms at 48000 Hz make rings of 5, 48 and 48000 grains.
TEST(WorldState, LifeCurveTables)
{
    // Under 10 grains the fade is empty.
    EXPECT_EQ(LifeTable(5, 0), std::vector<float>(10, 1.0f));

    const std::vector<float> fade = LifeTable(48, 0);
    const float head[] = {0.0f, 0.1464f, 0.5f, 0.8536f};
    for (int i = 0; i < 48; ++i) {
        SCOPED_TRACE(testing::Message() << "entry " << i);
        const float expected = i < 4 ? head[i] : 1.0f;
        EXPECT_NEAR(fade[i], expected, 5e-5f);
        EXPECT_EQ(fade[48 + i], fade[i]);
    }
    EXPECT_EQ(fade[0], 0.0f);
    EXPECT_EQ(fade[2], 0.5f);

    const std::vector<float> decay = LifeTable(48, 1);
    EXPECT_EQ(decay[0], 0.001f);
    EXPECT_NEAR(decay[47], 0.8660f, 5e-5f);
    EXPECT_EQ(decay[95], decay[47]);
    for (int i = 1; i < 48; ++i)
        EXPECT_GT(decay[i], decay[i - 1]) << "entry " << i;

    const std::vector<float> longFade = LifeTable(48000, 0);
    EXPECT_EQ(longFade[0], 0.0f);
    EXPECT_NEAR(longFade[2400], 0.5f, 1e-7f);
    EXPECT_LT(longFade[4799], 1.0f);
    EXPECT_EQ(longFade[4800], 1.0f);
    EXPECT_EQ(longFade[47999], 1.0f);
    EXPECT_EQ(longFade[48000], 0.0f);
    const std::vector<float> longDecay = LifeTable(48000, 1);
    EXPECT_EQ(longDecay[0], 0.001f);
    EXPECT_NEAR(longDecay[47999], std::pow(0.001, 1.0 / 48000), 1e-7);
}

// The nozzle's five values as a step's ports: each a lone terminator that
// carries the value as its base.
struct NozzlePorts {
    PortTerm terms[7];
    NozzlePorts(float x, float y, float angle, float speed, float amp)
    {
        const float values[7] = {0.0f, 0.0f, x, y, angle, speed, amp};
        for (int k = 0; k < 7; ++k) {
            terms[k].count = 0;
            terms[k].source = nullptr;
            terms[k].gain = values[k];
        }
    }
};

// The first five samples write ring entries 1, 2, 3, 4 and 0; the sixth
// overwrites entry 1, the oldest grain.
TEST(WorldState, HighDensityRingTakesEachNewGrainOverTheOldest)
{
    World w;
    ASSERT_EQ(w.AllocateGrains(5, true), 0);
    ASSERT_EQ(w.AllocateLifeTable(0), 0);
    const int ring[] = {1, 2, 3, 4, 0, 1};
    for (int s = 1; s <= 6; ++s) {
        const NozzlePorts ports(0.0f, 0.0f, 0.0f, 0.0f, static_cast<float>(s));
        w.DoDSPHi(ports.terms, 0);
        EXPECT_EQ(w.ringCursor, ring[s - 1]) << "sample " << s;
    }
    EXPECT_EQ(std::vector<float>(w.amp, w.amp + 5), (std::vector<float>{5, 6, 2, 3, 4}));
}

// PolarToXY in single precision: ANGLE 90 points along +y, with the tiny x
// that cos(90°) leaves in float; SPEED 0 emits a grain at rest.
TEST(WorldState, EmittedGrainTakesTheNozzleVelocityPerSample)
{
    World w;
    ASSERT_EQ(w.AllocateGrains(5, true), 0);
    ASSERT_EQ(w.AllocateLifeTable(1), 0);
    const NozzlePorts up(2.0f, 3.0f, 90.0f, 0.01f, 0.5f);
    w.DoDSPHi(up.terms, 0);
    const int k = w.ringCursor;
    EXPECT_EQ(w.velY[k], 0.01f);
    EXPECT_NE(w.velX[k], 0.0f);
    EXPECT_LT(std::fabs(w.velX[k]), 1e-9f);
    EXPECT_EQ(w.dirY[k], 1.0f);
    EXPECT_EQ(w.speed[k], 0.01f);
    EXPECT_EQ(w.posX[k], 2.0f + w.velX[k]);
    EXPECT_EQ(w.posY[k], 3.0f + 0.01f);
    EXPECT_EQ(w.amp[k], 0.5f);

    const NozzlePorts still(2.0f, 3.0f, 37.0f, 0.0f, 0.5f);
    w.DoDSPHi(still.terms, 0);
    const int j = w.ringCursor;
    EXPECT_EQ(w.velX[j], 0.0f);
    EXPECT_EQ(w.velY[j], 0.0f);
    EXPECT_EQ(w.dirX[j], 0.0f);
    EXPECT_EQ(w.dirY[j], 0.0f);
    EXPECT_EQ(w.posX[j], 2.0f);
    EXPECT_EQ(w.posY[j], 3.0f);
}

// Eight values from the other end on either side of TABLE.
TEST(WorldState, SensorTableCopyHasWrappingGuards)
{
    std::vector<float> table(17);
    for (int k = 0; k < 17; ++k)
        table[static_cast<std::size_t>(k)] = static_cast<float>(k);
    World w;
    ASSERT_EQ(w.CopySensorTable(table.data(), 17), 0);
    std::vector<float> expected;
    for (int k = 9; k <= 16; ++k)
        expected.push_back(static_cast<float>(k));
    expected.insert(expected.end(), table.begin(), table.end());
    for (int k = 0; k <= 7; ++k)
        expected.push_back(static_cast<float>(k));
    EXPECT_EQ(std::vector<float>(w.sensorTable.get(), w.sensorTable.get() + 33), expected);
    EXPECT_EQ(w.sensorTableCount, 17);
    EXPECT_EQ(w.sensorTableCountF, 17.0f);
}

// Draws from several threads at once never interleave: together they are
// exactly the draws one thread would have made, in some order.
TEST(MotionRandom, ConcurrentDrawsAreWholeDraws)
{
    constexpr int kThreads = 4;
    constexpr int kDraws = 20000;
    MotionRandom shared;
    std::vector<std::vector<float>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&shared, &mine = drawn[t]] {
            for (int k = 0; k < kDraws; ++k)
                mine.push_back(shared.Draw());
        });
    for (std::thread& t : threads)
        t.join();
    std::vector<float> all;
    for (const std::vector<float>& d : drawn)
        all.insert(all.end(), d.begin(), d.end());
    MotionRandom alone;
    std::vector<float> sequential;
    for (int k = 0; k < kThreads * kDraws; ++k)
        sequential.push_back(alone.Draw());
    std::sort(all.begin(), all.end());
    std::sort(sequential.begin(), sequential.end());
    EXPECT_EQ(all, sequential);
}

} // namespace
