#include "StepGroups.h"

#include "DSPOpcode.h"
#include "StepGroup.h"
#include "engine/dsp_objects/Delay.h"
#include "engine/dsp_objects/IIRFilter.h"
#include "engine/dsp_objects/Oscillator.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace step_groups {
namespace {

constexpr int kLanes = StepGroup::kLanes;

struct Groupable {
    int opcode;
    int groupOpcode;
    // Ports the routine reads, in order from the step's first term.
    int ports;
    // Takes the four bodies' state into the group's rows.
    void (*adoptState)(StepGroup&) noexcept;
    // The group step for four whose port 0 may read the outputs of those
    // before them (it reads that port lane by lane, after the lanes before
    // have run), or 0.
    int chainOpcode;
};

using DSP_OBJECTS::IIRFilter;
using DSP_OBJECTS::Oscillator;

constexpr Groupable kGroupable[] = {
    {kOpOscPulse, kOpOscPulseGroup, 2, Oscillator::AdoptState, 0},
    {kOpOscRamp, kOpOscRampGroup, 2, Oscillator::AdoptState, 0},
    {kOpOscSine, kOpOscSineGroup, 2, Oscillator::AdoptState, 0},
    {kOpFilterLowPass, kOpFilterLowPassGroup, 3, IIRFilter::AdoptState, kOpFilterLowPassChain},
    {kOpFilterHighPass, kOpFilterHighPassGroup, 3, IIRFilter::AdoptState, kOpFilterHighPassChain},
    {kOpFilterBandPass, kOpFilterBandPassGroup, 3, IIRFilter::AdoptState, kOpFilterBandPassChain},
};

const Groupable* Find(int opcode) noexcept
{
    for (const Groupable& g : kGroupable)
        if (g.opcode == opcode)
            return &g;
    return nullptr;
}

// Whether any of the step's ports from `firstPort` on takes the cell `cell`
// into its sum: a one-slot term on it, or a four-wide term over it with a
// weight other than 0 (cells of weight 0 add nothing).
bool Reads(const DSPEngine::structDSP_STEP& step, int firstPort, int ports,
           const float* cell) noexcept
{
    const PortTerm* t = step.inputs;
    if (t == nullptr || cell == nullptr)
        return false;
    for (int p = 0; p < ports; ++p, ++t) {
        for (; t->source != nullptr; ++t) {
            if (p < firstPort)
                continue;
            if (t->count <= 1) {
                if (t->source == cell)
                    return true;
            } else if (cell >= t->source && cell < t->source + t->count
                       && t->weights[cell - t->source] != 0.0f) {
                return true;
            }
        }
    }
    return false;
}

// Whether none of steps[0..kLanes) reads the output of one before it in
// its ports from `firstPort` on.
bool Independent(const DSPEngine::structDSP_STEP* steps, int firstPort, int ports) noexcept
{
    for (int k = 1; k < kLanes; ++k)
        for (int m = 0; m < k; ++m)
            if (Reads(steps[k], firstPort, ports, steps[m].output))
                return false;
    return true;
}

// Whether any of the four steps from `steps` reads, in its ports from
// `firstPort` on, an output of the `count` steps from `before`.
bool ReadsAnyOf(const DSPEngine::structDSP_STEP* steps, int firstPort, int ports,
                const DSPEngine::structDSP_STEP* before, std::size_t count) noexcept
{
    for (int k = 0; k < kLanes; ++k)
        for (std::size_t m = 0; m < count; ++m)
            if (Reads(steps[k], firstPort, ports, before[m].output))
                return true;
    return false;
}

// Whether the group at `i` joins the run of groups of its code that ends
// just before it, starting at `runFirst`: a group step reads no output of
// the run, whose groups may run side by side, their ports all read before
// any writes its outputs; a chain step's FREQ and Q read none of the run's
// either, as the run takes them ahead of the recursions before them.
bool JoinsRun(const DSPEngine::structDSP_STEP* program, std::size_t runFirst, std::size_t i,
              const Groupable& g, int code) noexcept
{
    const int firstPort = code == g.groupOpcode ? 0 : 1;
    return !ReadsAnyOf(program + i, firstPort, g.ports, program + runFirst, i - runFirst);
}

// The group code for steps[0..kLanes) of one routine: its group step where
// none reads an earlier one, its chain step where only port 0 does, else 0.
int GroupOpcode(const DSPEngine::structDSP_STEP* steps, const Groupable& g) noexcept
{
    if (Independent(steps, 0, g.ports))
        return g.groupOpcode;
    if (g.chainOpcode != 0 && Independent(steps, 1, g.ports))
        return g.chainOpcode;
    return 0;
}

} // namespace

bool Enabled() noexcept
{
    const char* value = std::getenv("DORVE_STEP_GROUPS");
    return value == nullptr || std::strcmp(value, "0") != 0;
}

namespace {

// Whether the step's port 0 is one term of gain 1 on a base of +0 reading
// `cell`.
bool LinkedTo(const DSPEngine::structDSP_STEP& step, const float* cell) noexcept
{
    const PortTerm* t = step.inputs;
    return t->source == cell && t->count <= 1 && t->gain == 1.0f && t[1].source == nullptr
           && std::bit_cast<std::uint32_t>(t[1].gain) == 0;
}

// The chain group's lanes linked to the step before them (GroupPort::linked);
// lane 0 only where the group follows another of its run.
int LinkedLanes(const DSPEngine::structDSP_STEP* steps, bool inRun) noexcept
{
    int linked = 0;
    for (int k = inRun ? 0 : 1; k < kLanes; ++k)
        if (LinkedTo(steps[k], steps[k - 1].output))
            linked |= 1 << k;
    return linked;
}

// The first term of each of the step's ports, in order.
void FirstTerms(const DSPEngine::structDSP_STEP& step, int ports, const PortTerm** first) noexcept
{
    const PortTerm* t = step.inputs;
    for (int p = 0; p < ports; ++p) {
        first[p] = t;
        while (t->source != nullptr)
            ++t;
        ++t;
    }
}

template <typename Cell>
bool AllEqual(Cell* const (&cells)[kLanes]) noexcept
{
    for (int k = 1; k < kLanes; ++k)
        if (cells[k] != cells[0])
            return false;
    return true;
}

template <typename Cell>
bool InARow(Cell* const (&cells)[kLanes]) noexcept
{
    for (int k = 1; k < kLanes; ++k)
        if (cells[k] != cells[0] + k)
            return false;
    return true;
}

} // namespace

void DescribePort(GroupPort& port, const PortTerm* const (&first)[kLanes]) noexcept
{
    bool constant = true;
    bool oneTerm = true;
    for (int k = 0; k < kLanes; ++k) {
        const PortTerm* t = first[k];
        constant = constant && t->source == nullptr;
        oneTerm = oneTerm && t->source != nullptr && t->count <= 1 && t[1].source == nullptr;
        port.first[k] = t;
    }
    if (constant) {
        port.kind = GroupPort::Kind::kConstant;
        for (int k = 0; k < kLanes; ++k)
            port.base[k] = first[k]->gain;
    } else if (oneTerm) {
        for (int k = 0; k < kLanes; ++k) {
            port.source[k] = first[k]->source;
            port.gain[k] = first[k]->gain;
            port.base[k] = first[k][1].gain;
        }
        port.kind = AllEqual(port.source) ? GroupPort::Kind::kOneTermShared
                    : InARow(port.source) ? GroupPort::Kind::kOneTermRun
                                          : GroupPort::Kind::kOneTerm;
    } else {
        port.kind = GroupPort::Kind::kGeneral;
    }
}

namespace {

void Describe(StepGroup& group, const DSPEngine::structDSP_STEP* steps,
              const Groupable& groupable) noexcept
{
    const int ports = groupable.ports;
    const PortTerm* first[kLanes][StepGroup::kMaxPorts] = {};
    for (int k = 0; k < kLanes; ++k) {
        group.bodies[k] = steps[k].body;
        group.outputs[k] = steps[k].output;
        FirstTerms(steps[k], ports, first[k]);
    }
    group.outputRun = InARow(group.outputs) ? group.outputs[0] : nullptr;
    for (int p = 0; p < ports; ++p) {
        const PortTerm* lanes[kLanes];
        for (int k = 0; k < kLanes; ++k)
            lanes[k] = first[k][p];
        DescribePort(group.ports[p], lanes);
    }
    // A program made without objects (as white-box tests make) has no
    // state to take over.
    bool bodies = true;
    for (int k = 0; k < kLanes; ++k)
        bodies = bodies && group.bodies[k] != nullptr;
    if (bodies)
        groupable.adoptState(group);
}

// Calls found(i, groupable, code) for the first step of every group.
template <typename Found>
void EachGroup(const DSPEngine::structDSP_STEP* program, std::size_t length, const Found& found)
{
    std::size_t i = 0;
    while (i < length) {
        const Groupable* g = Find(program[i].opcode);
        std::size_t run = 0;
        while (g != nullptr && i + run < length && program[i + run].opcode == g->opcode
               && program[i + run].inputs != nullptr && program[i + run].output != nullptr
               && run < kLanes)
            ++run;
        const int code = run == kLanes ? GroupOpcode(program + i, *g) : 0;
        if (code != 0) {
            found(i, *g, code);
            i += kLanes;
        } else {
            ++i;
        }
    }
}

// Lets each delay step's body read its linear taps in groups.
int FormDelayTapGroups(DSPEngine::structDSP_STEP* program, std::size_t length) noexcept
{
    for (std::size_t i = 0; i < length; ++i) {
        DSPEngine::structDSP_STEP& step = program[i];
        if (step.opcode == kOpDelay && step.body != nullptr && step.inputs != nullptr
            && static_cast<DSP_OBJECTS::Delay*>(step.body)->FormTapGroups(step.inputs) < 0)
            return -1;
    }
    return 0;
}

} // namespace

int Form(DSPEngine& engine, DSPEngine::structDSP_STEP* program, std::size_t length) noexcept
{
    if (FormDelayTapGroups(program, length) != 0)
        return -1;
    std::size_t count = 0;
    EachGroup(program, length, [&count](std::size_t, const Groupable&, int) { ++count; });
    if (count == 0)
        return 0;
    engine.groups.reset(new (std::nothrow) StepGroup[count]);
    if (engine.groups == nullptr)
        return -1;
    StepGroup* next = engine.groups.get();
    // The opcodes change only after every group is found: a group's first
    // step no longer carries the routine's own code.
    EachGroup(program, length, [&next, program](std::size_t i, const Groupable& g, int) {
        Describe(*next, program + i, g);
        ++next;
    });
    next = engine.groups.get();
    StepGroup* runStart = nullptr;
    std::size_t runFirst = 0;
    std::size_t runEnd = 0;
    EachGroup(program, length,
              [&next, &runStart, &runFirst, &runEnd, program](std::size_t i, const Groupable& g,
                                                              int code) {
                  const bool joins = runStart != nullptr && runEnd == i
                                     && program[i - kLanes].opcode == code
                                     && JoinsRun(program, runFirst, i, g, code);
                  if (joins) {
                      ++runStart->run;
                  } else {
                      runStart = next;
                      runFirst = i;
                  }
                  if (code == g.chainOpcode)
                      next->ports[0].linked = LinkedLanes(program + i, joins);
                  runEnd = i + kLanes;
                  program[i].opcode = code;
                  program[i].body = next++;
              });
    return 0;
}

} // namespace step_groups
