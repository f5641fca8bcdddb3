// The run object's three lookup tables, built as preparation builds them.

#include "engine/core/DSPBuildContext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class LookupTables : public testing::Test {
protected:
    void SetUp() override { context.Begin(&engine, 48000); }
    DSPEngine engine;
    DSPBuildContext context;
};

TEST_F(LookupTables, DescriptorsAndEnds)
{
    struct Row {
        const LookupTable* table;
        float scale;
        int n;
    };
    const Row rows[] = {{&engine.sinc, 2730.0f, 32768},
                        {&engine.gaussian, 5461.0f, 32768},
                        {&engine.raisedCosine, 4096.0f, 4096}};
    for (const Row& row : rows) {
        EXPECT_EQ(row.table->scale, row.scale);
        EXPECT_EQ(row.table->n, row.n);
        EXPECT_EQ(row.table->negN, -row.n);
        EXPECT_EQ(row.table->nFloat, static_cast<float>(row.n));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(row.table->data) % 16, 0u);
        EXPECT_EQ(row.table->data[0], 1.0f);
        EXPECT_EQ(row.table->data[row.n], 0.0f);
    }
}

// Figures rounded to seven significant digits, so compared within half a
// unit of the seventh digit.
TEST_F(LookupTables, KnownEntries)
{
    struct Row {
        const LookupTable* table;
        int i;
        float value;
    };
    const Row rows[] = {
        {&engine.sinc, 1, 0.9999998f},         {&engine.sinc, 1365, 0.6338979f},
        {&engine.sinc, 4095, -0.2041339f},     {&engine.gaussian, 5461, 0.6065307f},
        {&engine.gaussian, 10922, 0.1353353f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.i);
        const float tolerance = std::fabs(row.value) * 5e-7f;
        EXPECT_NEAR(row.table->data[row.i], row.value, tolerance);
    }
    EXPECT_EQ(engine.sinc.data[2730], 0.0f) << "a zero crossing is below the floor";
    EXPECT_NEAR(engine.raisedCosine.data[4093], 1.31e-6f, 0.01e-6f);
    EXPECT_EQ(engine.raisedCosine.data[4094], 0.0f);
    EXPECT_EQ(engine.raisedCosine.data[4095], 0.0f);
    // The argument is rounded to float before the cosine, so the middle
    // entry is the float just below one half.
    EXPECT_EQ(engine.raisedCosine.data[2048], std::nextafter(0.5f, 0.0f));
}

TEST_F(LookupTables, GaussianTailIsZeroFromWhereItFallsBelowTheFloor)
{
    const int firstZero = static_cast<int>(std::ceil(5.2565 * 5461));
    for (int i = firstZero; i <= 32768; ++i)
        ASSERT_EQ(engine.gaussian.data[i], 0.0f) << i;
    EXPECT_GT(engine.gaussian.data[firstZero - 10], 0.0f);
}

} // namespace
