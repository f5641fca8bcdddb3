#pragma once
// What Prepare refuses before it touches the engine: parameters that would
// make a builder divide by zero, index past its count tables or read a
// sound table that is not there.

#include "EffectTable.h"

// The run rates Prepare accepts: the networks are written for 48000 Hz; from
// the telephone's rate up to the highest rate of audio devices, their
// delay lines, tables and counters keep sensible sizes.
inline constexpr int kLowestRateHz = 8000;
inline constexpr int kHighestRateHz = 192000;

// Null when `params` suit `effect`, else the text to report.
const wchar_t* PrepareRefusal(const EffectDefinition& effect, const EffectParams* params);
