/*
 * Turns what the build passes collect into the program that the run object plays. Begin comes
 * first, since the rest writes through the engine pointer it stores. AssignSlots then gives memory
 * to the slot numbers handed out, EmitConnectionTerms packs the pending connections of one input
 * at a time into terms, and CompileProgram replaces slot numbers and indexes with addresses and
 * lays the steps out level by level. Indexes serve until then because a growing vector may move
 * its contents.
 */
#include "DSPBuildContext.h"

#include "AlignedFloats.h"
#include "CalcObject.h"
#include "EngineErrors.h"
#include "StepGroups.h"
#include "StepRoute.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <stdexcept>

namespace {

constexpr double kPi = 3.14159265358979;
// Entries smaller than this are stored as exactly 0.
constexpr float kTableFloor = 1e-6f;

struct TableShape {
    float scale;
    int n;
};
constexpr TableShape kSincShape{2730.0f, 32768};
constexpr TableShape kGaussianShape{5461.0f, 32768};
constexpr TableShape kRaisedCosineShape{4096.0f, 4096};

// A sinc with a zero crossing every 2730 entries, under a window that falls from 1 at entry 0 to 0
// at entry 32768, about twelve crossings out. Entry 0 would be 0 / 0, so FillTable sets it by
// hand.
float SincEntry(int i)
{
    const double x = i * kPi;
    const double window = (std::cos(x * 0x1p-15) + 1.0) * 0.5;
    const double arg = x / 2730;
    return static_cast<float>(std::sin(arg) / arg * window);
}

// exp(-t * t / 2) with t = i / 5461, so the table reaches about t = 6, where the value is near
// 1.5e-8 and falls under kTableFloor.
float GaussianEntry(int i)
{
    const float t = static_cast<float>(static_cast<double>(static_cast<float>(i)) / 5461.0);
    const float t2 = static_cast<float>(static_cast<double>(t) * t);
    const float exponent = -t2 * 0.5f;
    return static_cast<float>(std::exp(static_cast<double>(exponent)));
}

// Half a cosine period, falling from 1 to 0: entry 2048 of 4096 is 0.5.
float RaisedCosineEntry(int i)
{
    const float a = static_cast<float>(i * kPi * 0x1p-12);
    const float c = static_cast<float>(std::cos(static_cast<double>(a)));
    return static_cast<float>((c + 1.0) * 0.5);
}

template <typename Entry>
void FillTable(LookupTable& table, AlignedFloatPtr& data, TableShape shape, Entry entry)
{
    table.scale = shape.scale;
    data = table.Allocate(shape.n);
    table.data[0] = 1.0f;
    // Index n is written too, so the table needs room for n + 1 floats.
    table.data[shape.n] = 0.0f;
    for (int i = 1; i < shape.n; ++i) {
        const float v = entry(i);
        table.data[i] = std::fabs(v) < kTableFloor ? 0.0f : v;
    }
}

// Connection order: by slot, the terminator (-1) after every slot; equal
// slots keep the order in which they were patched.
bool ConnectionBefore(const PatchConnection& a, const PatchConnection& b)
{
    return static_cast<unsigned>(a.slot) < static_cast<unsigned>(b.slot);
}

// Equals neither a slot group nor the terminator's key -1, so the first connection always opens a
// group.
constexpr int kNoGroup = INT_MIN;

} // namespace

void DSPBuildContext::Begin(DSPEngine* runObject, int rate)
{
    engine = runObject;
    samplingRate = rate;
    BuildLookupTables();
    mouse.Init(&engine->mouse, rate);
}

int DSPBuildContext::BuildLookupTables()
{
    FillTable(engine->sinc, engine->sincData, kSincShape, SincEntry);
    FillTable(engine->gaussian, engine->gaussianData, kGaussianShape, GaussianEntry);
    FillTable(engine->raisedCosine, engine->raisedCosineData, kRaisedCosineShape,
              RaisedCosineEntry);
    return 0;
}

int DSPBuildContext::AssignSlots()
{
    // Rounded up to whole groups of four, so that four-wide reads of the
    // last group stay inside the area.
    const std::size_t cells = (static_cast<std::size_t>(nextSlot) + 3) & ~std::size_t{3};
    if (AllocZeroedFloats(engine->values, cells) != 0)
        return -1;
    // A step without an output slot gets null, which the interpreter tests for where an output is
    // optional.
    for (BuildStep& step : steps)
        step.output = step.outputSlot >= 0 ? Cell(step.outputSlot) : nullptr;
    return mouse.Commit();
}

// Writes one finished group of four slots as a term. A single distinct slot becomes a one-slot
// term, its repeated patches already summed into the gain; two or more become a four-wide read in
// which unused lanes have weight 0.
void DSPBuildContext::CloseGroup(int groupStart, const float (&gains)[4], int distinctSlots,
                                 int lastSlot)
{
    if (distinctSlots == 0)
        return;
    if (distinctSlots == 1) {
        BuiltTerm term;
        term.count = 1;
        term.source = lastSlot;
        term.gain = gains[lastSlot & 3];
        terms.push_back(term);
        return;
    }
    // Adjacent groups share a term: slots 0..3 followed by 4..7 give count 8 from source 0, with
    // contiguous weights. A one-slot term or a port's terminator in between has a count below 2
    // and stops the merge, so a term never runs on into another port.
    const bool extendsLast = !terms.empty() && terms.back().count > 1
                             && terms.back().source + terms.back().count == groupStart;
    if (extendsLast) {
        terms.back().count += 4;
    } else {
        BuiltTerm term;
        term.count = 4;
        term.source = groupStart;
        term.weightIndex = static_cast<int>(weights.size());
        terms.push_back(term);
    }
    weights.insert(weights.end(), gains, gains + 4);
}

int DSPBuildContext::EmitConnectionTerms()
{
    if (pending.empty())
        return -1;
    const int first = static_cast<int>(terms.size());
    std::stable_sort(pending.begin(), pending.end(), ConnectionBefore);

    int groupKey = kNoGroup;
    float gains[4] = {};
    int distinct = 0;
    int lastSlot = kNoGroup;
    // Example as (slot, gain): (5, 0.5), (5, 0.25), (9, 1), (10, 2), (-1, 0.1) gives a one-slot
    // term for 5 with gain 0.75, a four-wide term at 8 with weights 0, 1, 2, 0, and a terminator
    // with base 0.1.
    for (const PatchConnection& c : pending) {
        const int key = c.slot < 0 ? -1 : (c.slot & ~3);
        if (key != groupKey) {
            // The terminator's key differs from that of the last slot group and so closes it;
            // nothing after the loop would.
            CloseGroup(groupKey, gains, distinct, lastSlot);
            groupKey = key;
            std::fill(gains, gains + 4, 0.0f);
            distinct = 0;
        }
        if (c.slot < 0)
            continue;
        gains[c.slot & 3] += c.gain;
        // Sorting has put equal slots side by side, so comparing with the previous one is enough
        // to count distinct slots.
        if (c.slot != lastSlot)
            ++distinct;
        lastSlot = c.slot;
    }
    BuiltTerm terminator;
    terminator.count = 0;
    terminator.source = -1;
    terminator.gain = pending.back().gain;
    // EvaluatePort takes an unpatched port's base, and a first one-slot
    // term, without adding them to 0: with a base of -0 stored as +0 it
    // gives the bits of the sum from 0.
    if (terminator.gain == 0.0f)
        terminator.gain = 0.0f;
    terms.push_back(terminator);
    pending.clear();
    return first;
}

int DSPBuildContext::RunPass(const std::vector<CalcObject*>& objects, Pass pass)
{
    const std::wstring outerContext = GetErrorContext();
    for (CalcObject* object : objects) {
        SetErrorContext(object->GetClassName());
        if (const int result = (object->*pass)(*this); result != 0)
            return result;
    }
    SetErrorContext(outerContext);
    return 0;
}

int DSPBuildContext::CompileProgram()
{
    const std::size_t termCount = terms.size();
    engine->terms.reset(new (std::nothrow)
                            DSPEngine::structPATCHING_ROW[std::max<std::size_t>(termCount, 1)]);
    if (engine->terms == nullptr)
        return SetErrorMessage(kErrInternal);
    if (!weights.empty()) {
        engine->weights = AllocAlignedFloats(weights.size());
        if (engine->weights == nullptr)
            return SetErrorMessage(kErrInternal);
        std::copy(weights.begin(), weights.end(), engine->weights.get());
    }
    for (std::size_t k = 0; k < termCount; ++k) {
        const BuiltTerm& b = terms[k];
        DSPEngine::structPATCHING_ROW& t = engine->terms[k];
        if (b.source < -1)
            throw std::logic_error("term source below -1");
        t.count = b.count;
        t.source = b.source < 0 ? nullptr : Cell(b.source);
        // Counts 0 and 1 carry their number in the term itself; larger counts point into the
        // engine's weights, which are at their final address by now.
        if (b.count <= 1)
            t.gain = b.gain;
        else
            t.weights = engine->weights.get() + b.weightIndex;
    }
    for (BuildStep& step : steps)
        step.inputs = step.firstTermIndex < 0 ? nullptr : Term(step.firstTermIndex);

    const std::size_t length = steps.size() + static_cast<std::size_t>(maxLevel) + 1;
    engine->programStorage.reset(new (std::nothrow) DSPEngine::structDSP_STEP[length]());
    if (engine->programStorage == nullptr)
        return SetErrorMessage(kErrInternal);
    DSPEngine::structDSP_STEP* const program = engine->programStorage.get();
    DSPEngine::structDSP_STEP* out = program;
    // Levels follow one another, each closed by an end step: steps A, B, C at levels 0, 1, 0 come
    // out as A, C, end, B, end. Level 0 lies first, so running from the start of the array plays
    // the outer program.
    for (int l = 0; l <= maxLevel; ++l) {
        for (BuildStep& step : steps) {
            if (step.level != l)
                continue;
            *out = {step.opcode, step.body, step.output, step.inputs};
            step.compiled = out;
            ++out;
        }
        *out++ = {0, nullptr, nullptr, nullptr};
    }
    // After the addresses are handed out: groups keep every step in place.
    if (step_groups::Enabled() && step_groups::Form(*engine, program, length) != 0)
        return SetErrorMessage(kErrInternal);
    // Routes are derived after grouping, from the opcodes the steps finally carry, because the
    // interpreter dispatches on the route alone.
    for (std::size_t i = 0; i < length; ++i)
        program[i].route = RouteOf(program[i].opcode);
    engine->program = program;
    return 0;
}
