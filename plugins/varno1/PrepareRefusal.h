#pragma once
// What Prepare refuses before it touches the engine: parameters that would
// make a builder divide by zero, index past its count tables or read a
// sound table that is not there.

#include "EffectTable.h"

// Null when `params` suit `effect`, else the text to report.
const wchar_t* PrepareRefusal(const EffectDefinition& effect, const EffectParams* params);
