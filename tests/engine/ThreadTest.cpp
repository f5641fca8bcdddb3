// The engine on the threads the host drives it from: an audio thread that
// renders block after block, a user-interface thread that moves the mouse
// and presses the buttons meanwhile, and the thread of the structural calls
// that prepares the network while the audio thread already polls and stops
// it after the audio thread has stopped. CI runs this program under
// ThreadSanitizer as well.

#include "support/HeavyNetworks.h"
#include "support/Network.h"
#include "support/TeamSize.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr int kFrames = 256;
// Blocks rendered after the mouse's last move: the mouse mapper's two
// smoothing stages leave less than 1e-4 of a step after 16384 samples.
constexpr int kSettleBlocks = 64;

// Plane 0: 400 windowed-sinc readers of a recording table, which fork the
// OpenMP team on the audio thread every sample. Plane 1: an oscillator
// whose pitch follows the pointer's x and that the left button restarts.
// Plane 2: the pointer's x as the mouse object smooths it.
void BuildMousePlayedNetwork(Network& net)
{
    AddRecordingTableReaders(net, 400, 1);
    const int click = net.Make(L"M_CLICK");
    net.SetInt(click, L"L_TRIGGER", 1);
    const int x = net.Make(L"M_COORD_LINER");
    net.SetInt(x, L"XY", 0);
    const int sound = net.Make(L"AUDIO_SEND");
    const int position = net.Make(L"AUDIO_SEND");
    net.Patch(x, L"POS", position, L"SEND");

    const int osc = net.Make(L"OSCILLATOR");
    net.SetInt(osc, L"WAVEFORM", 2);
    net.SetInt(osc, L"SYNC_TRIGGER", 1);
    net.Base(osc, L"PITCH", 220.0f);
    net.Patch(x, L"POS", osc, L"PITCH", 440.0f);
    net.Base(osc, L"PW", 0.0f);
    net.Patch(osc, L"OUTPUT", sound, L"SEND");
}

TEST(Threads, TheMouseMovesWhileAnotherThreadRenders)
{
    Network net;
    const EngineApi& api = net.Api();
    std::atomic<bool> stopAudio{false};
    std::atomic<int> rendered{0};
    std::atomic<int> audioFailures{0};
    std::atomic<float> lastPosition{-1.0f};

    // Started before the network exists, as a device started too early
    // would be: DoSample refuses until the run object is published whole,
    // and never afterwards.
    std::thread audio([&] {
        const TeamSize team(2);
        const std::vector<float> in(kFrames, 0.0f);
        std::vector<float> out(3 * kFrames);
        bool published = false;
        while (!stopAudio.load(std::memory_order_acquire)) {
            if (api.DoSample(in.data(), out.data(), kFrames) != 0) {
                if (published)
                    audioFailures.fetch_add(1);
                std::this_thread::yield();
                continue;
            }
            published = true;
            for (const float v : out)
                if (!std::isfinite(v))
                    audioFailures.fetch_add(1);
            lastPosition.store(out.back(), std::memory_order_relaxed);
            rendered.fetch_add(1, std::memory_order_release);
        }
    });

    BuildMousePlayedNetwork(net);
    const int prepared = net.Prepare();

    std::atomic<int> mouseFailures{0};
    std::thread mouse([&] {
        for (int i = 0; i <= 2000; ++i) {
            const float x = static_cast<float>(i % 101) / 100.0f;
            if (api.SetMousePos(x, 0.5f) != 0)
                mouseFailures.fetch_add(1);
            if (i % 50 == 0 && api.SetButtonDown(0) != 0)
                mouseFailures.fetch_add(1);
            if (i % 50 == 25 && api.SetButtonUp(0) != 0)
                mouseFailures.fetch_add(1);
        }
        // Last position: x = 0.25.
        if (api.SetMousePos(0.25f, 0.5f) != 0)
            mouseFailures.fetch_add(1);
    });
    mouse.join();
    if (prepared == 0) {
        const int settled = rendered.load(std::memory_order_acquire) + kSettleBlocks;
        while (rendered.load(std::memory_order_acquire) < settled)
            std::this_thread::yield();
    }
    stopAudio.store(true, std::memory_order_release);
    audio.join();

    ASSERT_EQ(prepared, 0) << net.LastErrorText();
    EXPECT_EQ(audioFailures.load(), 0);
    EXPECT_EQ(mouseFailures.load(), 0);
    EXPECT_NEAR(lastPosition.load(), 0.25f, 1e-4f);

    // Retired: the exports of the other threads refuse again.
    ASSERT_EQ(api.StopDSP(), 0);
    std::vector<float> in(kFrames, 0.0f);
    std::vector<float> out(3 * kFrames);
    std::thread after([&] {
        EXPECT_EQ(api.DoSample(in.data(), out.data(), kFrames), -1);
        EXPECT_EQ(api.SetMousePos(0.5f, 0.5f), -1);
        EXPECT_EQ(api.SetButtonDown(0), -1);
    });
    after.join();
}

} // namespace
