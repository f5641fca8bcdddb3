// Per-sample cost of the particle worlds, rendered through the exports in
// blocks of 256 frames: the worlds of the effects that play them (a
// motor's two worlds, sea spray, koto, the bubbly delay), high-density
// worlds of three lives, and low-density worlds of growing size around the
// grain count from which the grain loop forks. Run under OMP_NUM_THREADS=1
// and 2 to compare the calling thread alone with a team.

#include "BlockBenchmark.h"
#include "support/WorldParts.h"

#include <vector>

namespace {

// A one-time wall of the given reflectance, or a periodic one (`key`).
int Wall(Network& net, int world, Rect r, int direction, float reflectance, float limitSpeed,
         const wchar_t* key = L"OT_REFLECTOR")
{
    return MakeReflector(net, world, key, r, direction, reflectance, 1.0f, limitSpeed);
}

// A periodic accelerator that pushes the grains inside it every 5 ms.
int Push(Network& net, int world, Rect r, float acceleration)
{
    const int zone = MakeAccelerator(net, world, L"PERI_ACCELERATOR", r, 1.0f, acceleration, 0.0f);
    net.Base(zone, L"INTERVAL", 0.005f);
    return zone;
}

// Renders blocks and reports per sample, the real-time factor, the share
// of one core and the slowest block, all from the blocks' wall-clock times.
void Render(benchmark::State& state, Network& net, int outPlanes)
{
    const std::vector<float> in(kBlock, 0.0f);
    // The first blocks start the OpenMP workers and let the grains spread.
    ReportWallClock(state, RenderBlocks(state, net, in, outPlanes, 8));
}

void RenderAndReport(benchmark::State& state, Network& net, int outPlanes)
{
    if (net.Prepare() != 0) {
        state.SkipWithError("prepare failed");
        return;
    }
    Render(state, net, outPlanes);
}

// One motor world: three one-time walls, the grains between them from
// 0.5 at 800 units per second and up, no sensor; one grain feeds a send.
int MotorWorld(Network& net, int grains)
{
    const int world = net.Make(L"LD_WORLD");
    Wall(net, world, {-1.0f, 1.0f, -1.0f, 0.0f}, 1, 1.401f, 20000.0f);
    Wall(net, world, {-1.0f, 1.0f, 1.0f, 2.0f}, 1, 0.9f, 20000.0f);
    Wall(net, world, {-1.0f, 1.0f, 0.2f, 0.22f}, 1, 1.0f, 2000.0f);
    int first = -1;
    for (int k = 0; k < grains; ++k) {
        const float p = static_cast<float>(k) / static_cast<float>(grains);
        const int g = MakeGrain(net, world, 0.5f + 0.2f * p, 0.1f, 800.0f + 22.0f * p, 0.0f);
        if (k == 0)
            first = g;
    }
    return first;
}

// A motor plays two worlds; arg: grains per world (250 at the highest load).
void BM_MotorWorlds(benchmark::State& state)
{
    Network net;
    const int send = net.Make(L"AUDIO_SEND");
    for (int w = 0; w < 2; ++w)
        net.Patch(MotorWorld(net, static_cast<int>(state.range(0))), L"POS_X", send, L"SEND");
    RenderAndReport(state, net, 1);
}
BENCHMARK(BM_MotorWorlds)->ArgName("grains")->Arg(250)->UseRealTime();

// Sea spray's world: a damping wall left, two strong walls right and a
// periodic accelerator near the left wall every 5 ms.
void BM_SeaSprayWorld(benchmark::State& state)
{
    const int grains = static_cast<int>(state.range(0));
    Network net;
    const int send = net.Make(L"AUDIO_SEND");
    const int world = net.Make(L"LD_WORLD");
    Wall(net, world, {-1.0f, 1.0f, -1.0f, 0.0f}, 1, 0.25f, 20000.0f);
    Wall(net, world, {-1.0f, 0.5f, 1.0f, 2.0f}, 1, 3.8f, 20000.0f);
    Wall(net, world, {0.5f, 1.0f, 1.0f, 2.0f}, 1, 3.92f, 20000.0f);
    net.SetInt(Push(net, world, {0.0f, 1.0f, 0.1f, 0.15f}, 1.7f), L"TRIGGER", 1);
    for (int k = 0; k < grains; ++k) {
        const int g = MakeGrain(net, world, 0.001f + 0.00123f * static_cast<float>(k),
                                k < grains / 2 ? 0.1f : 0.6f,
                                1000.0f + 0.2f * static_cast<float>(k), 0.0f);
        net.Patch(g, L"POS_X", send, L"SEND", k % 2 == 0 ? 0.001f : -0.001f);
    }
    RenderAndReport(state, net, 1);
}
BENCHMARK(BM_SeaSprayWorld)->ArgName("grains")->Arg(600)->UseRealTime();

// Koto's world: one grain per string, a law-2 sensor across them, two walls
// and a periodic accelerator.
void BM_KotoWorld(benchmark::State& state)
{
    const int grains = static_cast<int>(state.range(0));
    Network net;
    const int send = net.Make(L"AUDIO_SEND");
    const int world = net.Make(L"LD_WORLD");
    const int sensor = MakeSensor(net, world, 2, 0.5f, 0.4f);
    net.Set(sensor, L"SCALE_X", 12.0f);
    net.Set(sensor, L"SCALE_Y", 51.0f);
    Wall(net, world, {-1.0f, 2.0f, -1.0f, 0.0f}, 1, 0.25f, 20000.0f);
    Wall(net, world, {-1.0f, 2.0f, 1.0f, 2.0f}, 1, 3.8f, 20000.0f);
    Push(net, world, {-1.0f, 2.0f, 0.1f, 0.21f}, 1.2f);
    for (int k = 0; k < grains; ++k)
        MakeGrain(net, world, 0.001f + 0.00123f * static_cast<float>(k),
                  static_cast<float>(k) / static_cast<float>(grains),
                  1000.0f + 0.2f * static_cast<float>(k), 0.0f);
    net.Patch(sensor, L"TOTAL", send, L"SEND");
    RenderAndReport(state, net, 1);
}
BENCHMARK(BM_KotoWorld)->ArgName("grains")->Arg(120)->UseRealTime();

// The bubbly delay's world: a box of four walls, a stirring periodic
// reflector that the left button fires, and a law-1 sensor.
void BM_BubblyWorld(benchmark::State& state)
{
    const int grains = static_cast<int>(state.range(0));
    Network net;
    const int click = net.Make(L"M_CLICK");
    net.SetInt(click, L"L_TRIGGER", 1);
    const int send = net.Make(L"AUDIO_SEND");
    const int world = net.Make(L"LD_WORLD");
    const int sensor = MakeSensor(net, world, 1, 0.5f, 0.5f);
    net.Set(sensor, L"SCALE", 15.0f);
    Wall(net, world, {-1.0f, 0.0f, -1.0f, 2.0f}, 0, 2.0f, 100.0f);
    Wall(net, world, {1.0f, 2.0f, -1.0f, 2.0f}, 0, 0.45f, 100.0f);
    Wall(net, world, {-1.0f, 2.0f, -1.0f, 0.0f}, 1, 0.224f, 100.0f);
    Wall(net, world, {-1.0f, 2.0f, 1.0f, 2.0f}, 1, 4.0f, 100.0f);
    const int stir = Wall(net, world, {0.231f, 0.73f, 0.27f, 0.81f}, 2, 6.0f, 100.0f,
                          L"PERI_REFLECTOR");
    net.SetInt(stir, L"TRIGGER", 1);
    net.Base(stir, L"INTERVAL", -3.5f);
    for (int k = 0; k < grains; ++k) {
        const float a = static_cast<float>(k * (k % 3 + 1)) / static_cast<float>(grains) / 3.0f;
        const float r = static_cast<float>(k * k) / static_cast<float>(grains * grains);
        const int g = MakeGrain(net, world, 0.731f * a + 0.2f, 0.5f * r + 0.41f,
                                1.731f * a + 0.012f, 1.812f * r + 0.341f);
        if (k == 0)
            net.Patch(g, L"INV_SENSE", send, L"SEND");
    }
    net.Patch(sensor, L"TOTAL", send, L"SEND");
    // Clicked once: the stirrer fires through the first block and the
    // grains spread before the timed blocks; it is tested every sample.
    if (net.Prepare() != 0) {
        state.SkipWithError("prepare failed");
        return;
    }
    net.Api().SetButtonDown(0);
    Render(state, net, 1);
}
BENCHMARK(BM_BubblyWorld)->ArgName("grains")->Arg(60)->UseRealTime();

// A high-density world: a nozzle turning once a second emits grains that a
// law-1 sensor hears, one wall reflects. Arg: LIFE in ms (48, 480 and 4800
// grains at 48 kHz).
void BM_HighDensityWorld(benchmark::State& state)
{
    Network net;
    const int send = net.Make(L"AUDIO_SEND");
    const int turn = net.Make(L"OSCILLATOR");
    net.SetInt(turn, L"WAVEFORM", 1);
    net.Base(turn, L"PITCH", 1.0f);
    net.Base(turn, L"PW", 0.0f);
    const int world = net.Make(L"HD_WORLD");
    net.Set(world, L"LIFE", static_cast<float>(state.range(0)));
    const int nozzle = net.Make(L"NOZZLE");
    net.Base(nozzle, L"POS_X", 0.0f);
    net.Base(nozzle, L"POS_Y", 0.0f);
    net.Patch(turn, L"OUTPUT", nozzle, L"ANGLE", 180.0f);
    net.Base(nozzle, L"SPEED", 0.0005f);
    net.Base(nozzle, L"AMP", 1.0f);
    net.Append(world, nozzle);
    const int sensor = MakeSensor(net, world, 1, 0.1f, 0.0f);
    net.Set(sensor, L"SCALE", 4.0f);
    Wall(net, world, {-1.0f, 1.0f, 0.3f, 1.0f}, 2, 1.0f, 1000.0f);
    net.Patch(sensor, L"TOTAL", send, L"SEND");
    RenderAndReport(state, net, 1);
}
BENCHMARK(BM_HighDensityWorld)->ArgName("life_ms")->Arg(1)->Arg(10)->Arg(100)->UseRealTime();

// Low-density worlds of growing size with three walls and a law-1 sensor,
// around the grain count from which the grain loop forks: under two
// threads, forking must never be slower than the one-thread figure.
void BM_GrainCount(benchmark::State& state)
{
    const int grains = static_cast<int>(state.range(0));
    Network net;
    const int send = net.Make(L"AUDIO_SEND");
    const int world = net.Make(L"LD_WORLD");
    const int sensor = MakeSensor(net, world, 1, 0.5f, 0.1f);
    Wall(net, world, {-1.0f, 1.0f, -1.0f, 0.0f}, 1, 1.0f, 20000.0f);
    Wall(net, world, {-1.0f, 1.0f, 1.0f, 2.0f}, 1, 1.0f, 20000.0f);
    Wall(net, world, {-1.0f, 1.0f, 0.2f, 0.22f}, 1, 1.0f, 2000.0f);
    for (int k = 0; k < grains; ++k) {
        const float p = static_cast<float>(k) / static_cast<float>(grains);
        MakeGrain(net, world, 0.5f + 0.2f * p, 0.1f, 800.0f + 22.0f * p, 0.0f);
    }
    net.Patch(sensor, L"TOTAL", send, L"SEND");
    RenderAndReport(state, net, 1);
}
BENCHMARK(BM_GrainCount)
    ->ArgName("grains")
    ->Arg(128)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->Arg(8192)
    ->UseRealTime();

} // namespace
