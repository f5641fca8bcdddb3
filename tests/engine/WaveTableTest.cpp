// "WAVETABLE" and "WAVETABLE_REC" with their "WAVE_READER" and
// "AUTO_WAVE_READER" children, driven through the exports: preparation
// refusals, the read figures, recording and its mute, the reader order,
// inputs that are not finite, team-size independence and allocation.

#include "WaveTableRig.h"
#include "engine/dsp_objects/GuardedTable.h"
#include "support/CountedRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMaxFloat = std::numeric_limits<float>::max();

int Table(Network& net, const std::vector<float>& values, int rate = 0, int accuracy = 0)
{
    const int table = net.Make(L"WAVETABLE");
    net.SetBulk(table, L"TABLE", values);
    if (rate > 0)
        net.SetInt(table, L"SAMPLING_RATE", rate);
    net.SetInt(table, L"ACCURACY", accuracy);
    return table;
}

int RecTable(Network& net, float bufferMs, float maskMs, int accuracy = 0)
{
    const int table = net.Make(L"WAVETABLE_REC");
    net.Set(table, L"BUF_SIZE", bufferMs);
    net.Set(table, L"MASK_TIME", maskMs);
    net.SetInt(table, L"ACCURACY", accuracy);
    return table;
}

int Reader(Network& net, int table, float positionMs)
{
    const int reader = net.Make(L"WAVE_READER");
    net.Base(reader, L"POSITION", positionMs);
    net.Append(table, reader);
    return reader;
}

int AutoReader(Network& net, int table, float initialMs, float speed)
{
    const int reader = net.Make(L"AUTO_WAVE_READER");
    net.Set(reader, L"INITIAL_POS", initialMs);
    net.Base(reader, L"SPEED", speed);
    net.Append(table, reader);
    return reader;
}

// Entry e of the raised-cosine table, computed as the engine's preparation
// does (the argument is rounded to float before the cosine).
float RaisedCosineEntry(int e)
{
    const float a = static_cast<float>(e * 3.14159265358979 * 0x1p-12);
    const float c = static_cast<float>(std::cos(static_cast<double>(a)));
    return static_cast<float>((c + 1.0) * 0.5);
}

// ---------------------------------------------------------------------------
// Preparation refusals and accepted sizes

struct PrepareCase {
    const char* name;
    int samplingRate;
    void (*build)(Network&);
    const wchar_t* error; // null: the preparation succeeds
};

const PrepareCase kPrepareCases[] = {
    {"a table of 16 values is too short", 48000,
     [](Network& net) { Reader(net, Table(net, Ramp(16)), 1.0f); }, L"無効なサイズです(WAVETABLE)"},
    {"a table of 17 values is accepted", 48000,
     [](Network& net) { Reader(net, Table(net, Ramp(17)), 1.0f); }, nullptr},
    {"a 1 ms ring at 48000 Hz holds 48 samples", 48000,
     [](Network& net) {
         const int t = RecTable(net, 1.0f, 1.0f);
         net.Base(t, L"INPUT", 0.0f);
         Reader(net, t, 0.5f);
     },
     nullptr},
    {"a 1.9 ms ring at 8000 Hz holds 15 samples", 8000,
     [](Network& net) {
         const int t = RecTable(net, 1.9f, 1.0f);
         net.Base(t, L"INPUT", 0.0f);
         Reader(net, t, 0.5f);
     },
     L"無効なサイズです(WAVETABLE_REC)"},
    {"a 2 ms ring at 8000 Hz holds 16 samples", 8000,
     [](Network& net) {
         const int t = RecTable(net, 2.0f, 1.0f);
         net.Base(t, L"INPUT", 0.0f);
         Reader(net, t, 0.5f);
     },
     nullptr},
    {"a ring too long for an int position", 48000,
     [](Network& net) {
         const int t = RecTable(net, 1e30f, 1.0f);
         net.Base(t, L"INPUT", 0.0f);
         Reader(net, t, 0.5f);
     },
     L"無効なサイズです(WAVETABLE_REC)"},
    {"a table without readers", 48000, [](Network& net) { Table(net, Ramp(17)); },
     L"内部エラーです(WAVETABLE)"},
    {"a ring without readers", 48000,
     [](Network& net) { net.Base(RecTable(net, 1.0f, 1.0f), L"INPUT", 0.0f); },
     L"内部エラーです(WAVETABLE_REC)"},
    {"INITIAL_POS 0", 48000,
     [](Network& net) { AutoReader(net, Table(net, Ramp(17), 1000), 0.0f, 1.0f); },
     L"属性値は有効範囲に収まっていません(WAVETABLE)"},
    {"INITIAL_POS at the table's duration", 48000,
     [](Network& net) { AutoReader(net, Table(net, Ramp(17), 1000), 17.0f, 1.0f); },
     L"属性値は有効範囲に収まっていません(WAVETABLE)"},
    {"INITIAL_POS beyond the table's duration", 48000,
     [](Network& net) { AutoReader(net, Table(net, Ramp(17), 1000), 40.0f, 1.0f); },
     L"属性値は有効範囲に収まっていません(WAVETABLE)"},
    {"INITIAL_POS not a number", 48000,
     [](Network& net) { AutoReader(net, Table(net, Ramp(17), 1000), kNaN, 1.0f); },
     L"属性値は有効範囲に収まっていません(WAVETABLE)"},
    {"INITIAL_POS just inside the table", 48000,
     [](Network& net) { AutoReader(net, Table(net, Ramp(17), 1000), 16.9f, 1.0f); }, nullptr},
    {"INITIAL_POS on a ring", 48000,
     [](Network& net) {
         const int t = RecTable(net, 1.0f, 1.0f);
         net.Base(t, L"INPUT", 0.0f);
         AutoReader(net, t, 1.0f, 1.0f);
     },
     L"属性値は有効範囲に収まっていません(WAVETABLE_REC)"},
    {"a table without TABLE", 48000,
     [](Network& net) {
         const int t = net.Make(L"WAVETABLE");
         Reader(net, t, 1.0f);
     },
     L"初期値が設定されていません(WAVETABLE)"},
    {"an auto reader without INITIAL_POS", 48000,
     [](Network& net) {
         const int t = Table(net, Ramp(17));
         const int r = net.Make(L"AUTO_WAVE_READER");
         net.Base(r, L"SPEED", 1.0f);
         net.Append(t, r);
     },
     L"初期値が設定されていません(WAVETABLE)"},
    {"a reader's POSITION unpatched", 48000,
     [](Network& net) {
         const int t = Table(net, Ramp(17));
         net.Append(t, net.Make(L"WAVE_READER"));
     },
     L"入力属性がパッチングされていません(WAVETABLE)"},
    {"the ring's INPUT unpatched", 48000,
     [](Network& net) { Reader(net, RecTable(net, 1.0f, 1.0f), 0.5f); },
     L"入力属性がパッチングされていません(WAVETABLE_REC)"},
};

TEST(WaveTablePrepare, RefusesBadSizesPositionsAndMissingParts)
{
    for (const PrepareCase& c : kPrepareCases) {
        SCOPED_TRACE(c.name);
        Network net(SharedEngine(), c.samplingRate);
        c.build(net);
        if (c.error == nullptr) {
            EXPECT_EQ(net.Prepare(), 0)
                << std::string(net.LastErrorText().begin(), net.LastErrorText().end());
            continue;
        }
        EXPECT_EQ(net.Prepare(), -1);
        EXPECT_EQ(net.LastErrorText(), c.error);
        // A failed preparation leaves nothing prepared: DoSample refuses.
        float sample = 0.0f;
        EXPECT_EQ(net.Api().DoSample(&sample, &sample, 1), -1);
    }
}

TEST(WaveTablePrepare, TakesOnlyReaders)
{
    Network net;
    const int table = Table(net, Ramp(17));
    const int osc = net.Make(L"OSCILLATOR");
    EXPECT_EQ(net.Api().AppendObject2Object(table, osc), -1);
    EXPECT_EQ(net.LastErrorText(), L"このオブジェクトに対しては追加できません()");
}

// ---------------------------------------------------------------------------
// Reads

TEST(WaveTableRead, LinearFigures)
{
    struct Case {
        float positionMs;
        float expected;
    };
    // 17 values 0 to 16 at 1000 Hz: one value per millisecond.
    const Case cases[] = {
        {2.5f, 2.5f},  {16.5f, 8.0f}, // between the last value and the first
        {-0.5f, 8.0f},                // wraps to 16.5
        {0.0f, 0.0f},  {16.0f, 16.0f}, {17.0f, 0.0f}, {35.25f, 1.25f}, {-33.75f, 0.25f},
    };
    WaveRig rig;
    const int table = Table(rig.net, Ramp(17), 1000);
    for (const Case& c : cases)
        rig.Tap(Reader(rig.net, table, c.positionMs));
    ASSERT_EQ(rig.net.Prepare(), 0);
    const auto out = rig.Run(3);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].positionMs);
        // A constant position gives a constant value.
        for (const float v : out[i])
            EXPECT_EQ(v, cases[i].expected);
    }
}

// The engine's guarded 16-tap read against the same sum written with
// modular indexing: the guards and the tap window must not change a bit.
TEST(WaveTableRead, SincMatchesReferenceAndHitsSamplesExactly)
{
    std::vector<float> values(40);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(std::sin(0.7 * static_cast<double>(i))
                                       + 0.1 * static_cast<double>(i % 5));
    const float positions[] = {0.0f, 0.5f, 3.25f, 7.9f, 20.0f, 39.5f, 39.99f, -0.25f, 81.125f};
    WaveRig rig;
    const int table = Table(rig.net, values, 1000, 1);
    for (const float p : positions)
        rig.Tap(Reader(rig.net, table, p));
    ASSERT_EQ(rig.net.Prepare(), 0);
    const auto out = rig.Run(2);
    for (std::size_t i = 0; i < std::size(positions); ++i) {
        SCOPED_TRACE(positions[i]);
        float p = std::fmod(positions[i], 40.0f);
        if (p < 0.0f)
            p += 40.0f;
        EXPECT_EQ(out[i][1], ReferenceSincRead(values, p));
    }
    // At whole positions every other tap sits on a zero of the kernel.
    EXPECT_EQ(out[0][0], values[0]);
    EXPECT_EQ(out[4][0], values[20]);
}

TEST(WaveTableRead, AutoReadersAdvanceBySpeedTimesRateRatio)
{
    struct Case {
        const char* name;
        int engineRate;
        int tableRate; // 0: unset, the engine's rate
        float initialMs;
        float speed;
        std::vector<float> expected;
    };
    // Table 0 to 16, linear reads: the output is the position.
    const Case cases[] = {
        // The first output already uses the advanced position.
        {"speed 1 at the engine's rate", 1000, 0, 2.0f, 1.0f, {3, 4, 5, 6}},
        {"table at half the engine's rate", 1000, 500, 4.0f, 1.0f, {2.5f, 3, 3.5f, 4}},
        {"table far below the engine's rate", 48000, 1000, 2.0f, 48.0f, {3, 4, 5, 6}},
        {"speed 0 holds the initial position", 1000, 0, 2.0f, 0.0f, {2, 2, 2, 2}},
        {"backwards wraps to the end", 1000, 0, 1.0f, -1.0f, {0, 16, 15, 14}},
        {"forwards wraps to the start", 1000, 0, 15.0f, 3.0f, {1, 4, 7, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveRig rig(c.engineRate);
        rig.Tap(AutoReader(rig.net, Table(rig.net, Ramp(17), c.tableRate), c.initialMs, c.speed));
        ASSERT_EQ(rig.net.Prepare(), 0);
        EXPECT_EQ(rig.Run(4)[0], c.expected);
    }
}

// ---------------------------------------------------------------------------
// Recording

// BUF_SIZE 1 at 48000 Hz is a ring of 48; an auto reader at speed 1 from
// P = 24 samples plays the input delayed by 48 - 1 - 24 = 23 samples, and
// reads the silent ring before the write position has reached it. Whole
// positions make the sinc read exact too.
TEST(WaveTableRec, AutoReaderAtSpeedOneDelaysByRingMinusOneMinusStart)
{
    for (const int accuracy : {0, 1}) {
        SCOPED_TRACE(accuracy);
        WaveRig rig;
        const int rx = rig.net.Make(L"AUDIO_RECEIVE");
        // A mask of 0.5 ms reaches 12 samples: the reader, 23 away, is clear.
        const int table = RecTable(rig.net, 1.0f, 0.5f, accuracy);
        rig.net.Patch(rx, L"RECEIVE", table, L"INPUT");
        rig.Tap(AutoReader(rig.net, table, 0.5f, 1.0f));
        ASSERT_EQ(rig.net.Prepare(), 0);
        const std::vector<float> input = Ramp(200, 1.0f, 1.0f);
        const std::vector<float> out = rig.net.Run(200, 1, input);
        for (int n = 0; n < 200; ++n)
            ASSERT_EQ(out[static_cast<std::size_t>(n)],
                      n < 23 ? 0.0f : input[static_cast<std::size_t>(n - 23)])
                << "sample " << n;
    }
}

// At 1000 Hz a 48 ms ring holds 48 samples and a mask of 8 ms fades over 4
// samples on each side of the write position (4096 / 4 = 1024 entries of
// the raised cosine per sample of distance). The input is a constant 1, so
// a reader's output is 1 - g at its distance from the write position.
TEST(WaveTableRec, MuteFollowsTheRaisedCosineAroundTheWritePosition)
{
    WaveRig rig(1000);
    const int table = RecTable(rig.net, 48.0f, 8.0f);
    rig.net.Base(table, L"INPUT", 1.0f);
    const int fixed = rig.Tap(Reader(rig.net, table, 10.0f));
    // Two samples ahead of the write position, for ever.
    const int following = rig.Tap(AutoReader(rig.net, table, 1.0f, 1.0f));
    const int unmasked = [&] {
        const int quiet = RecTable(rig.net, 48.0f, 0.0f);
        rig.net.Base(quiet, L"INPUT", 1.0f);
        return rig.Tap(Reader(rig.net, quiet, 10.0f));
    }();
    ASSERT_EQ(rig.net.Prepare(), 0);
    const auto out = rig.Run(150);

    const auto attenuated = [](int distance) {
        const double g = RaisedCosineEntry(distance * 1024);
        return distance >= 4 ? 1.0f : static_cast<float>(1.0 - g);
    };
    for (int n = 0; n < 150; ++n) {
        SCOPED_TRACE(n);
        const int w = n % 48;
        const int d = std::abs(w - 10);
        const int distance = std::min(d, 48 - d);
        // Position 10 is first written at sample 10.
        const float written = n < 10 ? 0.0f : 1.0f;
        EXPECT_EQ(out[static_cast<std::size_t>(fixed)][static_cast<std::size_t>(n)],
                  written * attenuated(distance));
        // MASK_TIME 0 mutes nothing, not even at the write position.
        EXPECT_EQ(out[static_cast<std::size_t>(unmasked)][static_cast<std::size_t>(n)], written);
        // The following reader reads what was written 46 samples before.
        EXPECT_EQ(out[static_cast<std::size_t>(following)][static_cast<std::size_t>(n)],
                  n < 46 ? 0.0f : attenuated(2));
    }
    // The figures themselves: silent at the write position, half way at
    // half the fade (the cosine's midpoint entry is the float just below
    // 0.5; 1 minus it lies half-way between 0.5 and the next float up and
    // rounds to even, 0.5), whole from half the mask time on.
    EXPECT_EQ(out[static_cast<std::size_t>(fixed)][58], 0.0f);
    EXPECT_EQ(out[static_cast<std::size_t>(fixed)][60], 0.5f);
    EXPECT_EQ(out[static_cast<std::size_t>(fixed)][62], 1.0f);
}

// ---------------------------------------------------------------------------
// Reader order

// Reader order is every auto reader, then every plain reader, each in
// append order, whatever the append order across the kinds. A reader that
// patches from an earlier reader of its table sees that reader's staged
// input of this sample; from a later one, its output of the previous
// sample.
TEST(WaveTableOrder, AutoReadersFirstAndStagedInputsBetweenReaders)
{
    WaveRig rig(1000);
    // Values 0, 2, 4, ..., 32: a linear read gives twice the position.
    const int table = Table(rig.net, Ramp(17, 2.0f));
    const int x = rig.net.Make(L"WAVE_READER");
    rig.net.Append(table, x);
    const int a = AutoReader(rig.net, table, 5.0f, 0.0f);
    const int y = rig.net.Make(L"WAVE_READER");
    rig.net.Append(table, y);
    // X follows A and precedes Y in reader order.
    rig.net.Base(x, L"POSITION", 3.0f);
    rig.net.Patch(y, L"OUTPUT", x, L"POSITION", 0.25f);
    rig.net.Patch(x, L"OUTPUT", y, L"POSITION", 1.0f);
    rig.net.Patch(a, L"OUTPUT", y, L"POSITION", 0.1f);
    rig.net.Base(y, L"POSITION", 0.5f);
    const int tapA = rig.Tap(a);
    const int tapX = rig.Tap(x);
    const int tapY = rig.Tap(y);
    ASSERT_EQ(rig.net.Prepare(), 0);
    const auto out = rig.Run(3);
    // Sample 0: X at 3 + 0.25 * 0; Y at X's staged 3 + 0.1 * A's staged
    // speed 0 + 0.5. Then X at 3 + 0.25 * Y's previous output.
    EXPECT_EQ(out[static_cast<std::size_t>(tapA)], (std::vector<float>{10, 10, 10}));
    EXPECT_EQ(out[static_cast<std::size_t>(tapX)], (std::vector<float>{6, 9.5f, 11.25f}));
    EXPECT_EQ(out[static_cast<std::size_t>(tapY)], (std::vector<float>{7, 10.5f, 12.25f}));
}

// ---------------------------------------------------------------------------
// Lifecycle

// After StopDSP a new preparation starts again from INITIAL_POS, a silent
// ring and write position 0; the table's bulk value is set again first.
TEST(WaveTableLifecycle, PreparingAgainStartsAfresh)
{
    WaveRig rig;
    const int rx = rig.net.Make(L"AUDIO_RECEIVE");
    const int table = Table(rig.net, Ramp(17), 1000);
    rig.Tap(AutoReader(rig.net, table, 3.0f, 0.75f));
    const int ring = RecTable(rig.net, 1.0f, 0.25f);
    rig.net.Patch(rx, L"RECEIVE", ring, L"INPUT");
    rig.Tap(AutoReader(rig.net, ring, 0.5f, 1.0f));
    const std::vector<float> input = Ramp(100, 0.5f, 1.0f);
    ASSERT_EQ(rig.net.Prepare(), 0);
    const std::vector<float> first = rig.net.Run(100, rig.planes, input);
    ASSERT_EQ(rig.net.Api().StopDSP(), 0);
    // The bulk copy was freed by the successful preparation.
    EXPECT_EQ(rig.net.Prepare(), -1);
    EXPECT_EQ(rig.net.LastErrorText(), L"初期値が設定されていません(WAVETABLE)");
    rig.net.SetBulk(table, L"TABLE", Ramp(17));
    ASSERT_EQ(rig.net.Prepare(), 0);
    EXPECT_EQ(rig.net.Run(100, rig.planes, input), first);
}

// ---------------------------------------------------------------------------
// Robustness

// Positions and speeds that are not finite, or far beyond the table, end
// in bounded time inside the table; the readers go on reading sound once
// their inputs are ordinary numbers again.
TEST(WaveTableRobustness, NonFiniteAndHugeInputsStayInsideTheTable)
{
    const float wild[] = {kNaN,      kInf,       -kInf,  1e30f,  -1e30f,
                          kMaxFloat, -kMaxFloat, 1e-45f, -1e-7f, 2e9f};
    std::vector<float> values(64);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(std::sin(0.3 * static_cast<double>(i)));
    for (const bool recording : {false, true})
        for (const int accuracy : {0, 1}) {
            SCOPED_TRACE(recording ? "recording" : "plain");
            SCOPED_TRACE(accuracy);
            WaveRig rig;
            const int rx = rig.net.Make(L"AUDIO_RECEIVE");
            int table = 0;
            if (recording) {
                table = RecTable(rig.net, 2.0f, 1.0f, accuracy);
                rig.net.Base(table, L"INPUT", 0.5f);
            } else {
                table = Table(rig.net, values, 0, accuracy);
            }
            for (const float v : wild) {
                rig.Tap(Reader(rig.net, table, v));
                rig.Tap(AutoReader(rig.net, table, 1.0f, v));
            }
            // Readers driven from the input plane: wild for one block, then
            // ordinary.
            const int driven = rig.net.Make(L"AUTO_WAVE_READER");
            rig.net.Set(driven, L"INITIAL_POS", 1.0f);
            rig.net.Patch(rx, L"RECEIVE", driven, L"SPEED");
            rig.net.Append(table, driven);
            rig.Tap(driven);
            const int placed = rig.net.Make(L"WAVE_READER");
            rig.net.Patch(rx, L"RECEIVE", placed, L"POSITION");
            rig.net.Append(table, placed);
            rig.Tap(placed);
            ASSERT_EQ(rig.net.Prepare(), 0);

            std::vector<float> wildInput(std::size(wild) * 4);
            for (std::size_t i = 0; i < wildInput.size(); ++i)
                wildInput[i] = wild[i % std::size(wild)];
            const int frames = static_cast<int>(wildInput.size());
            for (const std::vector<float>& input :
                 {wildInput, std::vector<float>(wildInput.size(), 0.75f)}) {
                const std::vector<float> out = rig.net.Run(frames, rig.planes, input);
                for (const float v : out) {
                    ASSERT_TRUE(std::isfinite(v));
                    // Linear reads never leave the values' range; the sinc
                    // sum of 16 weighted values stays well within 4 times it.
                    ASSERT_LE(std::fabs(v), accuracy == 0 ? 1.0f : 4.0f);
                }
            }
        }
}

// ---------------------------------------------------------------------------
// Threads and allocation

// Called with a few more readers than the fork threshold of the read, so
// that both loops of both table kinds fork when the team has more than one
// thread; every reader on a plane of its own.
std::vector<float> RenderManyReaders(int accuracy, int readersPerKind)
{
    WaveRig rig;
    const int rx = rig.net.Make(L"AUDIO_RECEIVE");
    std::vector<float> values(997);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(std::sin(0.011 * static_cast<double>(i * i)));
    const int table = Table(rig.net, values, 44100, accuracy);
    const int ring = RecTable(rig.net, 20.0f, 2.0f, accuracy);
    rig.net.Patch(rx, L"RECEIVE", ring, L"INPUT");
    for (const int t : {table, ring})
        for (int i = 0; i < readersPerKind; ++i) {
            const float f = static_cast<float>(i);
            const float initialMs = 0.5f + 0.013f * static_cast<float>(i % 1000);
            const float speed = 0.37f + 0.029f * f - 0.01f * static_cast<float>(i % 7) * f;
            rig.Tap(AutoReader(rig.net, t, initialMs, speed));
            const int reader = Reader(rig.net, t, 0.17f * f);
            rig.net.Patch(rx, L"RECEIVE", reader, L"POSITION", 0.01f * f);
            rig.Tap(reader);
        }
    if (rig.net.Prepare() != 0) {
        ADD_FAILURE() << "preparation failed";
        return {};
    }
    std::vector<float> input(64);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i)) * 3.0);
    std::vector<float> all;
    for (int block = 0; block < 3; ++block) {
        const std::vector<float> out = rig.net.Run(64, rig.planes, input);
        all.insert(all.end(), out.begin(), out.end());
    }
    return all;
}

TEST(WaveTableThreads, ResultsDoNotDependOnTheTeamSize)
{
    ExpectSameResultsForTeamSizes(
        [] { return RenderManyReaders(1, DSP_OBJECTS::kMinForkSincReads + 8); });
    ExpectSameResultsForTeamSizes(
        [] { return RenderManyReaders(0, DSP_OBJECTS::kMinForkLinearReads + 8); });
}

TEST(WaveTableAllocation, RenderingAllocatesNothing)
{
    for (const int readers : {3, DSP_OBJECTS::kMinForkLinearReads}) {
        SCOPED_TRACE(readers);
        WaveRig rig;
        const int rx = rig.net.Make(L"AUDIO_RECEIVE");
        const int table = Table(rig.net, Ramp(100), 0, 1);
        const int ring = RecTable(rig.net, 20.0f, 2.0f, 0);
        rig.net.Patch(rx, L"RECEIVE", ring, L"INPUT");
        const int sum = rig.net.Make(L"AUDIO_SEND");
        for (const int t : {table, ring})
            for (int i = 0; i < readers; ++i) {
                rig.net.Patch(AutoReader(rig.net, t, 1.0f, 0.5f), L"OUTPUT", sum, L"SEND");
                rig.net.Patch(Reader(rig.net, t, 2.0f), L"OUTPUT", sum, L"SEND");
            }
        ASSERT_EQ(rig.net.Prepare(), 0);
        const std::vector<float> in(256, 0.5f);
        // Two workers suffice to take the forking path on any machine; what
        // is counted is every block after the first fork.
        const TeamSize team(2);
        EXPECT_EQ(RenderCountingAllocations(rig.net, in, 1, 256, 4, 1).allocations, 0u);
    }
}

} // namespace
