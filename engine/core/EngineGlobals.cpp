#include "EngineGlobals.h"

#include "DSPEngine.h"

namespace {
EngineGlobals InitEngineGlobals;
}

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
