// Which steps of a compiled program become groups: four consecutive steps
// of one groupable routine, none reading the output of one before it, never
// across the end of a level.

#include "engine/core/DSPOpcode.h"
#include "engine/core/StepGroup.h"
#include "engine/core/StepGroups.h"
#include "engine/dsp_objects/Delay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Step = DSPEngine::structDSP_STEP;

// A program from a pattern: 'o' a sine oscillator step, 'f' a low-pass
// step, 'x' a step of another routine, '|' the end of a level. Every
// step's two or three ports read nothing unless `reads` links them.
struct Program {
    std::vector<Step> steps;
    std::vector<PortTerm> terms;
    float cells[64] = {};

    explicit Program(const std::string& pattern)
    {
        terms.reserve(pattern.size() * 4);
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            const char c = pattern[i];
            const int opcode = c == 'o'   ? kOpOscSine
                               : c == 'f' ? kOpFilterLowPass
                               : c == 'x' ? kOpDelay
                                          : 0;
            Step step{opcode, nullptr, opcode == 0 ? nullptr : cells + i, nullptr};
            if (opcode != 0) {
                step.inputs = terms.data() + terms.size();
                for (int p = 0; p < 3; ++p)
                    terms.push_back(PortTerm{0, nullptr, {0.0f}});
            }
            steps.push_back(step);
        }
    }

    // Step `reader`'s first port takes step `source`'s output (a one-slot
    // term, or a four-wide term over its cell with the given weight).
    void Reads(std::size_t reader, std::size_t source, int count = 1, float weight = 1.0f)
    {
        PortTerm* t = const_cast<PortTerm*>(steps[reader].inputs);
        if (count == 1) {
            *t = PortTerm{1, steps[source].output, {0.5f}};
            return;
        }
        weights[source % 4] = weight;
        PortTerm term{4, cells + (source & ~std::size_t{3}), {0.0f}};
        term.weights = weights;
        *t = term;
    }

    // 'G' for the first step of each group, '.' for the others.
    std::string Grouped()
    {
        return Formed([](const Step&) { return 'G'; });
    }

    // For the first step of each group, the run it starts as a digit (how
    // many groups one call runs from it); '.' for the other steps.
    std::string Runs()
    {
        return Formed([](const Step& s) {
            return static_cast<char>('0' + static_cast<StepGroup*>(s.body)->run);
        });
    }

    float weights[4] = {};

private:
    template <typename Mark>
    std::string Formed(const Mark& mark)
    {
        DSPEngine engine;
        EXPECT_EQ(step_groups::Form(engine, steps.data(), steps.size()), 0);
        std::string marks;
        for (const Step& s : steps)
            marks += s.opcode > 900000 ? mark(s) : '.';
        return marks;
    }
};

struct PatternRow {
    const char* pattern;
    const char* expected;
};

// Each row's program, formed and marked by `marks`.
template <std::size_t N>
void ExpectMarks(const PatternRow (&rows)[N], std::string (Program::*marks)())
{
    for (const PatternRow& row : rows) {
        SCOPED_TRACE(row.pattern);
        Program program(row.pattern);
        EXPECT_EQ((program.*marks)(), row.expected);
    }
}

TEST(StepGroupForm, FourIndependentStepsOfOneRoutine)
{
    const PatternRow rows[] = {
        {"oooo", "G..."},
        {"ooooooooo", "G...G...."},
        {"ooo", "..."},
        {"oooxoooo", "....G..."},
        {"oofooooff", "...G....."},
        {"ffffoooo", "G...G..."},
        // Never across the end of a level.
        {"oo|oooo", "...G..."},
        {"ooo|o", "....."},
    };
    ExpectMarks(rows, &Program::Grouped);
}

TEST(StepGroupForm, AStepReadingAnEarlierOneOfItsFourEndsTheGroup)
{
    Program chain("ooooo");
    chain.Reads(2, 1);
    // 1 and 2 may not share a group: the window slides past step 1.
    EXPECT_EQ(chain.Grouped(), ".....");

    Program later("oooooo");
    later.Reads(2, 1);
    EXPECT_EQ(later.Grouped(), "..G...");

    // Reading a later step (its previous sample) or itself is allowed.
    Program backwards("oooo");
    backwards.Reads(0, 3);
    backwards.Reads(2, 2);
    EXPECT_EQ(backwards.Grouped(), "G...");

    // A four-wide term over an earlier step's cell counts only where its
    // weight is not 0.
    Program wideZero("oooo");
    wideZero.Reads(3, 1, 4, 0.0f);
    EXPECT_EQ(wideZero.Grouped(), "G...");
    Program wide("oooo");
    wide.Reads(3, 1, 4, 0.25f);
    EXPECT_EQ(wide.Grouped(), "....");
}

// Groups of one routine whose steps follow one another form a run that one
// call runs; another routine's group, another step, the end of a level or a
// group reading the one before it ends it. The groups after the first keep
// 1: the run skips them.
TEST(StepGroupForm, ConsecutiveGroupsOfOneRoutineFormARun)
{
    const PatternRow rows[] = {
        {"oooooooooooo", "3...1...1..."}, {"ooooooooxoooo", "2...1....1..."},
        {"ooooffffoooo", "1...1...1..."}, {"ffffffff", "2...1..."},
        {"oooo|oooo", "1....1..."},       {"oooooooooo", "2...1....."},
    };
    ExpectMarks(rows, &Program::Runs);
    // A group that reads an output of any group before it in the run
    // starts a run of its own (a run's groups may run side by side, their
    // ports all read before any writes its outputs); reading a later one is
    // allowed.
    struct Link {
        const char* pattern;
        std::size_t reader;
        std::size_t source;
        const char* expected;
    };
    for (const Link& link :
         {Link{"oooooooooooo", 9, 6, "2...1...1..."}, Link{"oooooooooooo", 9, 1, "2...1...1..."},
          Link{"oooooooo", 2, 7, "2...1..."}}) {
        SCOPED_TRACE(testing::Message() << link.reader << " reads " << link.source);
        Program program(link.pattern);
        program.Reads(link.reader, link.source);
        EXPECT_EQ(program.Runs(), link.expected);
    }
}

// The code that four low-pass steps get, whose INPUT, FREQ and Q ports each
// read one cell: their own, or the output of the step that `reads` names.
int FormedCode(const int (&reads)[4][3])
{
    float outputs[4] = {};
    float own[4][3] = {};
    PortTerm terms[4][6];
    Step steps[5];
    for (int k = 0; k < 4; ++k) {
        for (int p = 0; p < 3; ++p) {
            const float* cell = reads[k][p] >= 0 ? &outputs[reads[k][p]] : &own[k][p];
            terms[k][2 * p] = PortTerm{1, cell, {1.0f}};
            terms[k][2 * p + 1] = PortTerm{0, nullptr, {0.0f}};
        }
        steps[k] = Step{kOpFilterLowPass, nullptr, &outputs[k], terms[k]};
    }
    steps[4] = Step{0, nullptr, nullptr, nullptr};
    DSPEngine engine;
    EXPECT_EQ(step_groups::Form(engine, steps, 5), 0);
    return steps[0].opcode;
}

// Filters form a chain step where only INPUT reads an earlier one of the
// four; a FREQ or Q that does keeps them apart; oscillators have no chain
// step.
TEST(StepGroupForm, FiltersReadingEarlierOnesThroughInputFormAChain)
{
    const int independent[4][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
    EXPECT_EQ(FormedCode(independent), kOpFilterLowPassGroup);
    const int chain[4][3] = {{-1, -1, -1}, {0, -1, -1}, {1, -1, -1}, {2, -1, -1}};
    EXPECT_EQ(FormedCode(chain), kOpFilterLowPassChain);
    const int throughFreq[4][3] = {{-1, -1, -1}, {0, -1, -1}, {-1, 0, -1}, {-1, -1, -1}};
    EXPECT_EQ(FormedCode(throughFreq), kOpFilterLowPass);
    const int throughQ[4][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, 2}};
    EXPECT_EQ(FormedCode(throughQ), kOpFilterLowPass);

    Program oscillators("oooo");
    oscillators.Reads(1, 0);
    EXPECT_EQ(oscillators.Grouped(), "....");
}

// Low-pass steps whose INPUT, FREQ and Q ports are each one term on a cell
// at gain 1 and base 0: their own cells, unless Read links a port to the
// output of another step.
class FilterProgram {
public:
    explicit FilterProgram(int count)
        : outputs_(static_cast<std::size_t>(count)), own_(static_cast<std::size_t>(3 * count)),
          terms_(static_cast<std::size_t>(6 * count)), steps_(static_cast<std::size_t>(count + 1))
    {
        for (int k = 0; k < count; ++k) {
            for (int p = 0; p < 3; ++p)
                Read(k, p, -1);
            steps_[static_cast<std::size_t>(k)] = Step{
                kOpFilterLowPass, nullptr, &outputs_[static_cast<std::size_t>(k)], &Term(k, 0)};
        }
        steps_.back() = Step{0, nullptr, nullptr, nullptr};
    }

    // Port `port` of step `reader` reads the output of step `source` (-1:
    // its own cell) at `gain`, on `base`.
    void Read(int reader, int port, int source, float gain = 1.0f, float base = 0.0f)
    {
        const float* cell = source >= 0 ? &outputs_[static_cast<std::size_t>(source)]
                                        : &own_[static_cast<std::size_t>(3 * reader + port)];
        Term(reader, 2 * port) = PortTerm{1, cell, {gain}};
        Term(reader, 2 * port + 1) = PortTerm{0, nullptr, {base}};
    }

    // Each INPUT reads the output before it.
    void Chain()
    {
        for (int k = 1; k + 1 < static_cast<int>(steps_.size()); ++k)
            Read(k, 0, k - 1);
    }

    // For the first step of each group, the run it starts as a digit; '.'
    // for the other steps; and the groups formed.
    std::string Runs(std::vector<StepGroup>* groups = nullptr)
    {
        DSPEngine engine;
        std::vector<Step> steps = steps_;
        EXPECT_EQ(step_groups::Form(engine, steps.data(), steps.size()), 0);
        std::string marks;
        int count = 0;
        for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
            const bool grouped = steps[i].opcode > 900000;
            if (grouped) {
                EXPECT_EQ(steps[i].opcode, kOpFilterLowPassChain);
                ++count;
            }
            marks += grouped ? static_cast<char>('0' + static_cast<StepGroup*>(steps[i].body)->run)
                             : '.';
        }
        if (groups != nullptr)
            groups->assign(engine.groups.get(), engine.groups.get() + count);
        return marks;
    }

private:
    // Term `index` of the step: each port's term, then its terminator.
    PortTerm& Term(int step, int index)
    {
        return terms_[static_cast<std::size_t>(6 * step + index)];
    }

    std::vector<float> outputs_;
    std::vector<float> own_;
    std::vector<PortTerm> terms_;
    std::vector<Step> steps_;
};

// Chain groups of filters that follow one another form a run, so long as
// their FREQ and Q read none of the run's outputs (the run takes them
// ahead of the recursions before them); reading a later one is allowed.
// One that reads an earlier one of its own four keeps it out of a group.
TEST(StepGroupForm, ChainsOfFiltersFormRunsWhoseFreqAndQReadNoneOfTheirOutputs)
{
    struct Row {
        int reader;
        int port;
        int source;
        const char* expected;
    };
    const Row rows[] = {
        {-1, 0, 0, "3...1...1..."}, {9, 1, 2, "2...1...1..."},  {9, 2, 7, "2...1...1..."},
        {6, 1, 4, "1....1......"},  {5, 1, 10, "3...1...1..."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.reader << " port " << row.port << " reads " << row.source);
        FilterProgram program(12);
        program.Chain();
        if (row.reader >= 0)
            program.Read(row.reader, row.port, row.source);
        EXPECT_EQ(program.Runs(), row.expected);
    }
}

// The lanes of a chain group linked to the step before them: INPUT one term
// at gain 1 on base +0 on that step's output, and lane 0 only within a run.
TEST(StepGroupForm, ChainLanesLinkedToTheStepBeforeThem)
{
    struct Row {
        int reader;
        int source;
        float gain;
        float base;
        int first;
        int second;
    };
    const Row rows[] = {
        {-1, 0, 1.0f, 0.0f, 0b1110, 0b1111}, {5, 4, 0.5f, 0.0f, 0b1110, 0b1101},
        {6, 5, 1.0f, 0.25f, 0b1110, 0b1011}, {4, 2, 1.0f, 0.0f, 0b1110, 0b1110},
        {2, 0, 1.0f, 0.0f, 0b1010, 0b1111},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.reader << " reads " << row.source);
        FilterProgram program(8);
        program.Chain();
        if (row.reader >= 0)
            program.Read(row.reader, 0, row.source, row.gain, row.base);
        std::vector<StepGroup> groups;
        EXPECT_EQ(program.Runs(&groups), "2...1...");
        ASSERT_EQ(groups.size(), 2u);
        EXPECT_EQ(groups[0].ports[0].linked, row.first);
        EXPECT_EQ(groups[1].ports[0].linked, row.second);
    }
}

// A delay step whose body has four linear taps or more keeps its code and
// has its body read them in groups of four, each group's ports described
// from the step's terms (INPUT first, then TIME and FEED_BACK of every
// patchable tap); the linear taps after the last four read their ports from
// the term after the groups' last one, the sinc taps from the term after
// the last linear tap's.
TEST(StepGroupForm, ADelayWithFourLinearTapsOrMoreReadsThemInGroups)
{
    struct Case {
        int constant;
        int linear;
        int sinc;
        int groups;
    } const cases[] = {
        {0, 3, 2, 0},
        {1, 4, 0, 1},
        {2, 9, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.constant << " constant, " << c.linear << " linear, "
                                        << c.sinc << " sinc");
        DSP_OBJECTS::Delay body;
        body.constTapEnd = c.constant;
        body.linearTapEnd = c.constant + c.linear;
        body.tapEnd = body.linearTapEnd + c.sinc;
        // Every port a base alone: INPUT -1, then port n of the taps n.
        std::vector<PortTerm> terms{PortTerm{0, nullptr, {-1.0f}}};
        for (int n = 0; n < 2 * (c.linear + c.sinc); ++n)
            terms.push_back(PortTerm{0, nullptr, {static_cast<float>(n)}});
        float thru = 0.0f;
        Step steps[] = {{kOpDelay, &body, &thru, terms.data()}, {0, nullptr, nullptr, nullptr}};
        DSPEngine engine;
        ASSERT_EQ(step_groups::Form(engine, steps, 2), 0);
        EXPECT_EQ(steps[0].opcode, kOpDelay);
        ASSERT_EQ(body.linearGroupCount, c.groups);
        for (int g = 0; g < c.groups; ++g) {
            for (int k = 0; k < StepGroup::kLanes; ++k) {
                const float time = static_cast<float>(2 * (StepGroup::kLanes * g + k));
                EXPECT_EQ(body.linearGroups[g].time.kind, GroupPort::Kind::kConstant);
                EXPECT_EQ(body.linearGroups[g].time.base[k], time);
                EXPECT_EQ(body.linearGroups[g].feedback.base[k], time + 1.0f);
            }
        }
        if (c.groups > 0) {
            EXPECT_EQ(body.portsAfterGroups, terms.data() + 1 + 2 * StepGroup::kLanes * c.groups);
            EXPECT_EQ(body.portsAfterLinearTaps, terms.data() + 1 + 2 * c.linear);
        }
    }
}

} // namespace
