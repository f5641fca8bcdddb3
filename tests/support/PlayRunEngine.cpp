/*
 * Puts a counting function in front of the engine's DoSample and lets a test wait on the counts.
 * Prepare loads the client, makes it the active one, reads the wave file and prepares the effect
 * on its samples. The counters and the saved DoSample are shared by the whole program, so runs add
 * to the same totals until ResetCounts.
 */
#include "PlayRunEngine.h"

#include "PictureBytes.h"
#include "host/core/RenderBlock.h"
#include "host/core/WaveFileReader.h"
#include "platform/DynamicLibrary.h"
#include "platform/WideText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kPatienceMs = 30000;

std::atomic<int> blocksRendered{0};
std::atomic<long> framesRendered{0};
dorve::exports::DoSample engineDoSample = nullptr;

// Counts a block as it begins, so a wait may end while that block is still being rendered.
int CountedDoSample(const float* input, float* output, int frames)
{
    blocksRendered.fetch_add(1);
    framesRendered.fetch_add(frames);
    return engineDoSample(input, output, frames);
}

template <typename Done>
bool WaitUntil(Done done)
{
    for (int i = 0; i < kPatienceMs; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace

void PlayRunEngine::ScanProgramEffects(std::unique_ptr<EffectCatalog>& catalog, std::size_t index)
{
    catalog = std::make_unique<EffectCatalog>();
    std::vector<ScanMessage> messages;
    ASSERT_TRUE(catalog->ScanEffectFolder(platform::ProgramFolder(), messages));
    ASSERT_GT(catalog->Entries().size(), index);
}

PlayRunEngine::~PlayRunEngine()
{
    // Another run may have made its own client active since, and that one must stay.
    if (activeEngineClient.load() == &engine)
        activeEngineClient.store(nullptr);
}

void PlayRunEngine::Prepare(EffectEntry& effect, const std::string& wavPath, int processingLoad)
{
    ASSERT_EQ(engine.Load(), 0);
    // Saved before the replacement, or CountedDoSample would end up calling itself.
    engineDoSample = engine.api.DoSample;
    engine.api.DoSample = CountedDoSample;
    activeEngineClient.store(&engine);

    std::wstring sourceError;
    ASSERT_TRUE(LoadWaveSource(source, wavPath, (effect.info.input1Flags & 4) != 0, sourceError))
        << platform::ToUtf8(sourceError);
    EffectParams params{};
    // The samples belong to `source`, which must keep them for as long as the effect uses this
    // pointer.
    params.table1 = source.samples.get();
    params.table1Frames = source.frames;
    params.table1Rate = source.samplingRate;
    params.noSecondLiveInput = 1;
    params.samplingRate = 48000;
    params.tempo = 120.0f;
    params.processingLoad = processingLoad;
    try {
        PrepareEffect(effect, params, LoadPictureBytes);
    } catch (const Effect_Wrapper::EffectException& e) {
        FAIL() << platform::ToUtf8(e.text);
    }
}

void PlayRunEngine::Release()
{
    source = WaveSource{};
    engine.Release();
    activeEngineClient.store(nullptr);
}

void PlayRunEngine::ResetCounts()
{
    blocksRendered.store(0);
    framesRendered.store(0);
}

long PlayRunEngine::FramesRendered()
{
    return framesRendered.load();
}

bool PlayRunEngine::WaitForBlocks(int count)
{
    // Counted from the last reset, not from this call, so blocks rendered earlier count too.
    return WaitUntil([count] { return blocksRendered.load() >= count; });
}

bool PlayRunEngine::PlayFor(long frames)
{
    // With 1000 frames rendered already, PlayFor(480) waits for a total of 1480; a reset during
    // the wait would put that further off.
    const long until = framesRendered.load() + frames;
    return WaitUntil([until] { return framesRendered.load() >= until; });
}
