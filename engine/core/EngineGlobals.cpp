#include "EngineGlobals.h"

#include "DSPEngine.h"
#include "platform/DynamicLibrary.h"

#include <omp.h>

namespace {

// The OpenMP runtime's workers stay inside the runtime between parallel
// regions. A client that does not link the runtime itself leaves the
// engine's reference as its only one, and unloading the engine after a
// region ran would take the runtime's code from under those workers: the
// process crashes then or at exit. The host and the plug-in load and
// release the engine, so the engine keeps the runtime for the life of the
// process from the moment it is loaded; the engine itself still unloads.
[[maybe_unused]] const int openMPRuntimeKept = platform::KeepLoadedForProcess(
    reinterpret_cast<const void*>(&omp_get_max_threads));

EngineGlobals InitEngineGlobals;

} // namespace

EngineGlobals& Globals()
{
    return InitEngineGlobals;
}

CalcObjectManager& GetCalcObjectManager()
{
    return InitEngineGlobals.manager;
}

void StopEngine()
{
    EngineGlobals& g = Globals();
    DSPEngine* engine = g.theDSPEngine.exchange(nullptr, std::memory_order_acq_rel);
    if (engine == nullptr)
        return;
    g.manager.ReleaseAllDSP();
    delete engine;
}

EngineGlobals::~EngineGlobals()
{
    // A client that unloads the library while a network runs has broken its
    // contract, but the objects' processing state is still freed in order.
    StopEngine();
}
