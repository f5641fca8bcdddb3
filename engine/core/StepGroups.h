#pragma once
// Groups of steps: four consecutive steps of one per-sample routine that do
// not read each other's outputs within the sample become one group step,
// which the interpreter runs for the four objects at once (their ports
// read first, then four lanes of the same arithmetic, then the outputs
// written). Every output is bit-identical to running the four one by one:
// a step reads the cells of the steps after it before they are written in
// both orders, and a group never holds a step that reads an earlier one.
// A routine may also have a chain step, for four whose port 0 alone reads
// the outputs of those before them: their other ports are read first and
// their arithmetic up to port 0 runs in four lanes, then each lane reads
// port 0 and finishes in order, after the lanes before it have written.
// (A NaN stays a NaN; which of two NaN operands an instruction passes on
// follows the operand order, which the compiler may swap in a commutative
// operation of either form.)
//
// Grouping is on unless the environment variable DORVE_STEP_GROUPS is "0"
// when PrepareDSP runs: the switch that tests and benchmarks use to compare
// both ways on the same network.

#include "DSPEngine.h"
#include "StepGroup.h"

#include <cstddef>

namespace step_groups {

// Whether the environment asks for grouping; read once per preparation.
bool Enabled() noexcept;

// Forms the groups in a compiled program of `length` steps (all levels,
// each ended by an all-zero step): the first step of each group takes its
// group code and, as its body, the group's record (StepGroup.h) in the run
// object's `groups`; the other three stay as they are. 0, or -1 when the
// records cannot be allocated. Consecutive groups of one routine, none
// reading an output of a group before it in the run, form a run
// (StepGroup::run); so do consecutive chain steps whose ports after port 0
// read none of the run's outputs, which the run reads ahead of the lanes
// before them.
// A delay's step whose body has four linear taps or more keeps its code,
// and its body reads them four at a time (Delay::FormTapGroups).
int Form(DSPEngine& engine, DSPEngine::structDSP_STEP* program, std::size_t length) noexcept;

// Describes one port of four lanes from each lane's first term of it, in
// the fastest form that gives every lane EvaluatePort's value.
void DescribePort(GroupPort& port, const PortTerm* const (&first)[StepGroup::kLanes]) noexcept;

} // namespace step_groups
