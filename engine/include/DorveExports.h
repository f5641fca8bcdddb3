#pragma once
// The engine library's 25 exported functions, as its clients bind them by
// name. Each returns an int: 0, an index or a count on success, -1 on
// failure with the text kept for LastError.
//
// DoSample(input, output, 0), with valid buffers and 0 frames, is the audio
// thread's warm-up: it renders nothing and returns 0 (taking the click
// edges, as every call does), and it creates the calling thread's worker
// team and whatever else the first forking block on that thread would
// allocate. A client calls it on its audio thread when the audio starts,
// before sound is due, so that no block ever starts threads or allocates.
//
// DORVE_EXPORTS(X) lists every export once as X(name, result, parameters);
// the engine declares its definitions from it, the linker's version script
// and the test of the library's exported names are made from it, and
// clients build their tables of function pointers from it.

#include "DorveExportList.h"

namespace dorve::exports {

// One function-pointer type per export: dorve::exports::Initialize and so on.
#define DORVE_EXPORT_POINTER_TYPE(name, result, parameters) using name = result(*) parameters;
DORVE_EXPORTS(DORVE_EXPORT_POINTER_TYPE)
#undef DORVE_EXPORT_POINTER_TYPE

inline constexpr int kCount = 25;

#define DORVE_COUNT_EXPORT(name, result, parameters) +1
static_assert(0 DORVE_EXPORTS(DORVE_COUNT_EXPORT) == kCount, "every export is listed once");
#undef DORVE_COUNT_EXPORT

} // namespace dorve::exports
