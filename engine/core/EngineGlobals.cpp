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
    if (g.theDSPEngine == nullptr)
        return;
    g.manager.ReleaseAllDSP();
    delete g.theDSPEngine;
    g.theDSPEngine = nullptr;
}

EngineGlobals::~EngineGlobals()
{
    // A client that unloads the library while a network runs has broken its
    // contract, but the objects' processing state is still freed in order.
    StopEngine();
}
