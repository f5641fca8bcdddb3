// Input terms as preparation makes them from pending connections, their
// compiled form, and port evaluation.

#include "engine/core/DSPBuildContext.h"
#include "engine/core/PortEvaluation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace {

// Covers three stages of building a program: connections into terms, terms into a port value, and
// steps into a program. TermMaking tests push slot and gain pairs through EmitConnectionTerms and
// read the result from context.terms, starting at the index Emit returns. PortEvaluation tests
// hand-build PortTerm arrays for EvaluatePort, which moves the caller's pointer past the port it
// has summed. SignedZerosSumAsFromZero joins the two, turning built slot numbers into cell
// pointers. The Compilation test fills context.steps directly, then runs AssignSlots before
// CompileProgram.
struct Expected {
    int count;
    int source;
    float third; // gain, base, or the first weight's index as a float
};

class TermMaking : public testing::Test {
protected:
    // Emits one port from (slot, gain) pairs and a base.
    int Emit(std::vector<PatchConnection> connections, float base)
    {
        // The base travels as one more connection, marked by slot -1, and comes out as the
        // terminator: count 0, source -1, the base as its gain.
        connections.push_back({-1, base});
        context.pending = std::move(connections);
        return context.EmitConnectionTerms();
    }
    void ExpectTerms(int first, const std::vector<Expected>& expected)
    {
        // Everything from first to the end of terms is compared, so call this before emitting
        // another port. A wrong size returns here, before the loop could index past either list.
        ASSERT_EQ(context.terms.size() - static_cast<std::size_t>(first), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            SCOPED_TRACE(k);
            const BuiltTerm& t = context.terms[static_cast<std::size_t>(first) + k];
            EXPECT_EQ(t.count, expected[k].count);
            EXPECT_EQ(t.source, expected[k].source);
            if (t.count > 1)
                EXPECT_EQ(t.weightIndex, static_cast<int>(expected[k].third));
            else
                EXPECT_EQ(t.gain, expected[k].third);
        }
        EXPECT_TRUE(context.pending.empty());
    }
    // Terms and weights pile up over the Emit calls of one test, while googletest builds a fresh
    // fixture for the next one. The exact comparisons of context.weights rely on that.
    DSPBuildContext context;
};

TEST_F(TermMaking, BaseOnlyPortIsOneTerminator)
{
    ExpectTerms(Emit({}, 0.75f), {{0, -1, 0.75f}});
}

TEST_F(TermMaking, RepeatedSourceSumsIntoOneTerm)
{
    ExpectTerms(Emit({{6, 0.25f}, {6, 0.5f}}, 0.0f), {{1, 6, 0.75f}, {0, -1, 0.0f}});
}

TEST_F(TermMaking, TwoSlotsOfOneGroupBecomeAFourWideTerm)
{
    // Slots 4 and 5 share the group 4 to 7, so the term starts at slot 4 whatever the connection
    // order. The 0.0f here is weight index 0, and the unconnected slots 6 and 7 get weight zero.
    ExpectTerms(Emit({{5, 0.5f}, {4, 2.0f}}, 1.0f), {{4, 4, 0.0f}, {0, -1, 1.0f}});
    EXPECT_EQ(context.weights, (std::vector<float>{2.0f, 0.5f, 0.0f, 0.0f}));
}

TEST_F(TermMaking, SlotsInDifferentGroupsStaySingle)
{
    // Slot 5 lies in group 4 to 7 and slot 9 in 8 to 11. Terms come out by ascending slot, not in
    // the order connected.
    ExpectTerms(Emit({{9, 1.0f}, {5, 2.0f}}, 0.0f), {{1, 5, 2.0f}, {1, 9, 1.0f}, {0, -1, 0.0f}});
    EXPECT_TRUE(context.weights.empty());
}

TEST_F(TermMaking, ContiguousGroupsMergeIntoOneTerm)
{
    std::vector<PatchConnection> c;
    for (int s = 4; s < 12; ++s)
        c.push_back({s, static_cast<float>(s)});
    ExpectTerms(Emit(c, 0.0f), {{8, 4, 0.0f}, {0, -1, 0.0f}});
    EXPECT_EQ(context.weights, (std::vector<float>{4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(TermMaking, PortsNeverMergeAcrossTheirTerminators)
{
    Emit({{4, 1.0f}, {5, 1.0f}}, 0.0f);
    const int second = Emit({{8, 1.0f}, {9, 1.0f}}, 0.0f);
    // Groups 4 to 7 and 8 to 11 are adjacent, yet belong to different ports. The first port used
    // weights 0 to 3, so this term's weights start at index 4.
    ExpectTerms(second, {{4, 8, 4.0f}, {0, -1, 0.0f}});
}

// Every sign of zero among the terms' products and the base, with no term,
// one or two: the port's value has the bits of 0 + the products in order +
// the base, as the build stores the base and the evaluation sums it.
TEST_F(TermMaking, SignedZerosSumAsFromZero)
{
    const float values[] = {-0.0f, 0.0f, 1.0f};
    const float gains[] = {1.0f, -1.0f};
    const float bases[] = {-0.0f, 0.0f, 0.5f};
    // Slots 0 and 8 fall in different groups, so they stay two single terms and the gain field
    // applies to both.
    alignas(16) float cells[12] = {};
    for (const int termCount : {0, 1, 2})
        for (const float v0 : values)
            for (const float v1 : values)
                for (const float g : gains)
                    for (const float base : bases) {
                        cells[0] = v0;
                        cells[8] = v1;
                        std::vector<PatchConnection> c;
                        // Starting from +0.0 matters: with no terms and a base of -0.0, the sum is
                        // +0.0, not the stored base's bits.
                        float expected = 0.0f;
                        if (termCount >= 1) {
                            c.push_back({0, g});
                            expected = expected + v0 * g;
                        }
                        if (termCount == 2) {
                            c.push_back({8, 1.0f});
                            expected = expected + v1;
                        }
                        expected = expected + base;
                        const int first = Emit(c, base);
                        std::vector<PortTerm> port(static_cast<std::size_t>(termCount) + 1);
                        for (int k = 0; k <= termCount; ++k) {
                            const BuiltTerm& b = context.terms[static_cast<std::size_t>(first + k)];
                            port[k].count = b.count;
                            // Built terms hold slot numbers but evaluation reads through pointers;
                            // the terminator's -1 must not become an address before cells.
                            port[k].source = b.source < 0 ? nullptr : cells + b.source;
                            port[k].gain = b.gain;
                        }
                        const PortTerm* t = port.data();
                        // Compared as bits because -0.0f == 0.0f is true, which would hide a wrong
                        // sign.
                        EXPECT_EQ(std::bit_cast<std::uint32_t>(EvaluatePort(t)),
                                  std::bit_cast<std::uint32_t>(expected))
                            << termCount << " terms, " << v0 << " x " << g << ", " << v1
                            << ", base " << base;
                    }
}

TEST(PortEvaluation, SumsTermsInOrderPlusTheBase)
{
    alignas(16) float cells[12] = {0, 0, 0, 3.0f, 0, 0, 0, 0, 1.5f, -2.0f, 0.25f, 4.0f};
    alignas(16) const float weights[4] = {0.5f, 0.25f, 2.0f, -1.0f};
    PortTerm terms[4];
    terms[0].count = 1;
    terms[0].source = &cells[3];
    terms[0].gain = 0.5f;
    terms[1].count = 4;
    terms[1].source = &cells[8];
    terms[1].weights = weights;
    terms[2].count = 0;
    terms[2].source = nullptr;
    terms[2].gain = 2.0f;
    terms[3].count = 0;
    terms[3].source = nullptr;
    terms[3].gain = -7.0f;

    const PortTerm* t = terms;
    // The products 0.75, -0.5, 0.5 and -4 sum to -3.25; with the single term's 1.5 and the base 2,
    // the port gives 0.25.
    const float s = ((1.5f * 0.5f + -2.0f * 0.25f) + 0.25f * 2.0f) + 4.0f * -1.0f;
    EXPECT_EQ(EvaluatePort(t), (0.0f + 0.5f * 3.0f + (0.0f + s)) + 2.0f);
    EXPECT_EQ(t, &terms[3]) << "the next port starts after the terminator";
    EXPECT_EQ(EvaluatePort(t), -7.0f);
}

TEST(PortEvaluation, WideTermsUseTwoFourLaneAccumulators)
{
    alignas(16) float cells[12];
    alignas(16) float weights[12];
    for (int j = 0; j < 12; ++j) {
        cells[j] = 1.0f + static_cast<float>(j) * 0.125f;
        weights[j] = 0.5f - static_cast<float>(j) * 0.0625f;
    }
    PortTerm terms[2];
    terms[0].count = 12;
    terms[0].source = cells;
    terms[0].weights = weights;
    terms[1].count = 0;
    terms[1].source = nullptr;
    terms[1].gain = 0.0f;
    float lanes[4];
    // Cells 0 to 3 and 4 to 7 are summed lane by lane, so lane 0 is 1.0 * 0.5 + 1.5 * 0.25 =
    // 0.875. The last four products are then added one at a time.
    for (int l = 0; l < 4; ++l)
        lanes[l] = 0.0f + cells[l] * weights[l] + (0.0f + cells[l + 4] * weights[l + 4]);
    float s = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    for (int j = 8; j < 12; ++j)
        s = s + cells[j] * weights[j];
    const PortTerm* t = terms;
    EXPECT_EQ(EvaluatePort(t), 0.0f + s);
}

TEST(Compilation, LevelsAreListedInOrderEachEndedByAZeroStep)
{
    DSPEngine engine;
    DSPBuildContext context;
    context.Begin(&engine, 48000);
    context.nextSlot = 4;
    ASSERT_EQ(context.AssignSlots(), 0);
    const int levels[] = {0, 1, 0, 1, 0};
    for (int i = 0; i < 5; ++i) {
        BuildStep step;
        step.opcode = 1000 + i;
        step.level = levels[i];
        context.steps.push_back(step);
    }
    context.maxLevel = 1;
    ASSERT_EQ(context.CompileProgram(), 0);
    const int expected[] = {1000, 1002, 1004, 0, 1001, 1003, 0};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(engine.program[k].opcode, expected[k]) << k;
    // The fourth step pushed, opcode 1003, lands at program index 5, after level 0 and its zero
    // step; its compiled pointer must follow it there.
    EXPECT_EQ(context.steps[3].compiled, &engine.program[5]);
}

} // namespace
