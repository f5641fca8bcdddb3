/*
 * Puts a logging function in front of the engine's DoSample and builds small networks for the
 * device tests. The constructor installs the logger before it publishes the client through
 * activeEngineClient. Each Prepare method replaces the previous network, makes the left send
 * before the right one and asserts that preparing succeeded.
 */
#include "ActiveEngine.h"

#include "RenderLog.h"

std::atomic<int> renderCalls{0};
std::atomic<int> firstRenderFrames{-1};

namespace {

dorve::exports::DoSample engineDoSample = nullptr;

int LoggedDoSample(const float* input, float* output, int frames)
{
    // fetch_add returns the old count, so only the call that finds zero records its block size,
    // even if calls overlap.
    if (renderCalls.fetch_add(1) == 0)
        firstRenderFrames.store(frames);
    return engineDoSample(input, output, frames);
}

} // namespace

ActiveEngine::ActiveEngine()
{
    EXPECT_EQ(client.Load(), 0);
    // The real entry has to be saved before it is overwritten, or LoggedDoSample would end up
    // calling itself.
    engineDoSample = client.api.DoSample;
    client.api.DoSample = LoggedDoSample;
    activeEngineClient.store(&client);
}

void ActiveEngine::PrepareConstants(float left, float right)
{
    network = std::make_unique<Network>();
    const int l = network->Make(L"AUDIO_SEND");
    const int r = network->Make(L"AUDIO_SEND");
    network->Base(l, L"SEND", left);
    network->Base(r, L"SEND", right);
    ASSERT_EQ(network->Prepare(), 0) << network->LastErrorText();
}

void ActiveEngine::PrepareInputsToOutputs(int leftPlane, int rightPlane)
{
    network = std::make_unique<Network>();
    int receives[4];
    // All four input planes get a receive, so the plane arguments must be 0 to 3.
    for (int& r : receives)
        r = network->Make(L"AUDIO_RECEIVE");
    const int l = network->Make(L"AUDIO_SEND");
    const int r = network->Make(L"AUDIO_SEND");
    network->Patch(receives[leftPlane], L"RECEIVE", l, L"SEND");
    network->Patch(receives[rightPlane], L"RECEIVE", r, L"SEND");
    ASSERT_EQ(network->Prepare(), 0) << network->LastErrorText();
}

void ActiveEngine::PrepareTones(float freqHz, float level)
{
    network = std::make_unique<Network>();
    const int sends[2] = {network->Make(L"AUDIO_SEND"), network->Make(L"AUDIO_SEND")};
    for (int k = 0; k < 2; ++k) {
        const int osc = network->MakeSine(freqHz * static_cast<float>(k + 1));
        network->Patch(osc, L"OUTPUT", sends[k], L"SEND", level / static_cast<float>(k + 1));
    }
    ASSERT_EQ(network->Prepare(), 0) << network->LastErrorText();
}
