#pragma once
// The engine's side of a play run as the device tests drive it, in the
// program's order: the run's engine client loaded, a WAV file read as the
// first source, and an effect of the real plug-in prepared on it at 48000
// Hz with no second live input, its picture read. Release frees the source
// and then the client. The client's DoSample counts what the outputs render
// through it, so that a test can wait until its output has played.

#include "host/core/EffectCatalog.h"
#include "host/core/EffectPlugin.h"
#include "host/core/WaveSource.h"

#include "client/DSPEngineClient.h"

#include <cstddef>
#include <memory>
#include <string>

class PlayRunEngine {
public:
    PlayRunEngine() = default;
    ~PlayRunEngine();
    PlayRunEngine(const PlayRunEngine&) = delete;
    PlayRunEngine& operator=(const PlayRunEngine&) = delete;

    // The program's plug-ins as its start loads them, from EFFECT/ beside
    // the test, into `catalog`; fails the test fatally unless they hold an
    // effect at `index`.
    static void ScanProgramEffects(std::unique_ptr<EffectCatalog>& catalog, std::size_t index);

    // Loads the client, reads `wavPath` and prepares `effect` at
    // `processingLoad`; a step that fails fails the test fatally (check
    // with ASSERT_NO_FATAL_FAILURE).
    void Prepare(EffectEntry& effect, const std::string& wavPath, int processingLoad);
    void Release();
    dorve::EngineApi& Api() { return engine.api; }

    // The blocks and frames rendered through any run's client since the
    // last reset; the waits give up after 30 s.
    static void ResetCounts();
    static long FramesRendered();
    static bool WaitForBlocks(int count);
    // Until `frames` more frames have been rendered.
    static bool PlayFor(long frames);

private:
    dorve::DSPEngineClient engine;
    WaveSource source;
};
