#include "StepGroups.h"

#include "DSPOpcode.h"

#include <cstdlib>
#include <cstring>

namespace step_groups {
namespace {

constexpr int kLanes = 4;

struct Groupable {
    int opcode;
    int groupOpcode;
    // Ports the routine reads, in order from the step's first term.
    int ports;
};

constexpr Groupable kGroupable[] = {
    {kOpOscPulse, kOpOscPulseGroup, 2},
    {kOpOscRamp, kOpOscRampGroup, 2},
    {kOpOscSine, kOpOscSineGroup, 2},
    {kOpFilterLowPass, kOpFilterLowPassGroup, 3},
    {kOpFilterHighPass, kOpFilterHighPassGroup, 3},
    {kOpFilterBandPass, kOpFilterBandPassGroup, 3},
};

const Groupable* Find(int opcode) noexcept
{
    for (const Groupable& g : kGroupable)
        if (g.opcode == opcode)
            return &g;
    return nullptr;
}

// Whether any of the step's ports takes the cell `cell` into its sum: a
// one-slot term on it, or a four-wide term over it with a weight other
// than 0 (cells of weight 0 add nothing).
bool Reads(const DSPEngine::structDSP_STEP& step, int ports, const float* cell) noexcept
{
    const PortTerm* t = step.inputs;
    if (t == nullptr || cell == nullptr)
        return false;
    for (int p = 0; p < ports; ++p, ++t) {
        for (; t->source != nullptr; ++t) {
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

// Whether steps[0..kLanes) may run as one group: none reads the output of
// one before it.
bool Independent(const DSPEngine::structDSP_STEP* steps, int ports) noexcept
{
    for (int k = 1; k < kLanes; ++k)
        for (int m = 0; m < k; ++m)
            if (Reads(steps[k], ports, steps[m].output))
                return false;
    return true;
}

} // namespace

bool Enabled() noexcept
{
    const char* value = std::getenv("DORVE_STEP_GROUPS");
    return value == nullptr || std::strcmp(value, "0") != 0;
}

void Form(DSPEngine::structDSP_STEP* program, std::size_t length) noexcept
{
    std::size_t i = 0;
    while (i < length) {
        const Groupable* g = Find(program[i].opcode);
        std::size_t run = 0;
        while (g != nullptr && i + run < length && program[i + run].opcode == g->opcode
               && run < kLanes)
            ++run;
        if (run == kLanes && Independent(program + i, g->ports)) {
            program[i].opcode = g->groupOpcode;
            i += kLanes;
        } else {
            ++i;
        }
    }
}

} // namespace step_groups
