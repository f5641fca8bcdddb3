// VARNO1's six exports as the host calls them: the table of 20 effects byte
// for byte, the refusals of GetEffectInfo and Prepare, LastError's cutting,
// and one engine shared by the plug-in's client and the host's.

#include "EffectRender.h"

#include "client/DSPEngineClient.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

// Drives the plug-in through PluginLibrary while a second client, held by the test itself, looks
// into the same engine. The plug-in is loaded and initialised once for the fixture's tests, while
// each of those tests gets a newly loaded host client. A typical run sets one field of otherwise
// valid parameters, calls Prepare, compares the error text or renders a block through the host,
// and ends with Stop. Since the engine is shared, a network left running by one test would make
// the next Prepare fail with the text below, so a test that prepares one has to stop it.
constexpr const wchar_t* kRunningText = L"信号処理実行中はこの関数をコールできません()";
constexpr const wchar_t* kRateRangeText =
    L"サンプリング周波数が有効範囲(8000～192000Hz)に収まっていません";

// One expected table entry in readable form; Expected() turns it into the binary EffectInfo that
// the plug-in must return.
struct Row {
    const wchar_t* name;
    const wchar_t* picture;
    const wchar_t* legend;
    // These are packed without masking, so the colours must stay within 0 to 255 and position and
    // shown within 0 to 15; a larger value would spill into the neighbouring field.
    std::uint32_t red, green, blue, position, shown;
    std::uint32_t input1Flags, input2Flags, effectFlags;
};

// The rows as the host must see them, written out independently of the
// plug-in's table.
const Row kRows[20] = {
    {L"進化的ボコーダ(ボーカル向け)", L"SHINKA1.JPEG",
     L"　　　響かない|　　　　↑|－評価←　→＋評価|　　　　↓|　　　　響く", 30, 255, 90, 9, 1, 3, 3,
     0},
    {L"進化的ボコーダ(打楽器向け)", L"SHINKA1.JPEG",
     L"　　　響かない|　　　　↑|－評価←　→＋評価|　　　　↓|　　　　響く", 30, 255, 90, 9, 1, 3, 3,
     0},
    {L"モータ", L"STRANGE_MOTOR1.JPEG", L"？！!", 255, 0, 0, 1, 1, 0, 0, 0},
    {L"モータ２", L"STRANGE_MOTOR1.JPEG", L"？！!", 255, 0, 0, 1, 1, 0, 0, 0},
    {L"モータ３", L"STRANGE_MOTOR1.JPEG", L"？！!", 255, 0, 0, 1, 1, 0, 0, 0},
    {L"波しぶき", L"WAVE1.JPEG",
     L"　　　 遠方|　　　　↑|穏やか←　→荒れ模様|　　　　↓|　　 波打ち際", 255, 225, 155, 7, 1, 0, 0,
     0},
    {L"琴", L"STRING1.JPEG",
     L"左クリック：強く弾く|　　　 音量大|　　　　↑|低い音←　→高い音|　　　　↓|　　 音量小", 255,
     225, 155, 7, 1, 0, 0, 0},
    {L"白亜紀", L"CRETA.JPEG",
     L"左クリック：雷を落とす|　　　 音量大|　　　　↑|低い音←　→高い音|　　　　↓|　　 音量小", 255,
     225, 155, 7, 1, 0, 0, 0},
    {L"やまびこスクラッチ", L"YAMABIKO.JPEG",
     L"　　　　　揺れない|　　　　　　　↑|短いやまびこ←　→長いやまびこ|　　　　　　　↓|"
     L"　　　　　　揺れる",
     255, 255, 255, 6, 1, 7, 0, 0},
    {L"箱鳴りスクラッチ(LATENCY一定）", L"CONVOLVER.JPEG",
     L"　　　 歪まない|　　　　　↑|低い響き←　→高い響き|　　　　　↓|　　　　 "
     L"歪む|左クリック：歪みＯＦＦ",
     255, 255, 255, 6, 1, 7, 6, 0},
    {L"箱鳴りスクラッチ(LATENCY最小）", L"CONVOLVER.JPEG",
     L"　　　 歪まない|　　　　　↑|低い響き←　→高い響き|　　　　　↓|　　　　 "
     L"歪む|左クリック：歪みＯＦＦ",
     255, 255, 255, 6, 1, 7, 6, 0},
    {L"進化的テルミン", L"EVO_THEREMIN.JPEG",
     L"　　　 安定|　　　　↑|低い音←　→高い音|　　　　↓|　　　不安定", 255, 255, 255, 6, 1, 2, 0,
     0},
    {L"ボコーダ", L"VOCORDER.JPEG",
     L"　　素直な音|　　　　↑|低い音←　→高い音|　　　　↓|　　癖のある音", 255, 255, 255, 9, 1, 3, 3,
     0},
    {L"ＦＭ混変調ボコーダ", L"VOCORDER.JPEG",
     L"　ディレイ少め|　　　　↑|太い音←　→細い音|　　　　↓|　ディレイ多め", 255, 255, 255, 9, 1, 3,
     0, 0},
    {L"ディレイの林", L"DELAY_MORI.JPEG",
     L"　　フィードバック弱|　　　　　　↑|フィルタ低←　→フィルタ高|　　　　　　↓|"
     L"　　フィードバック強",
     255, 255, 255, 6, 1, 3, 0, 0},
    {L"ディレイの森", L"DELAY_MORI.JPEG",
     L"　　　レゾナンス弱|　　　　　　↑|フィルタ閉←　→フィルタ開|　　　　　　↓|　　　レゾナンス強",
     255, 255, 255, 6, 1, 3, 0, 0},
    {L"変身するディレイ", L"DELAY_MORI.JPEG",
     L"左右のクリックで変身|　　　　速く変身|　　　　　　↑|フィルタ低←　→フィルタ高|　　　　　　↓|"
     L"　　　ゆっくり変身",
     255, 255, 255, 6, 1, 3, 0, 0},
    {L"リズミカルなディレイ（８ビート系１）", L"RHYTHM_DELAY.JPEG",
     L"左右のクリックでリズムパターンを変更|　　　レゾナンス弱|　　　　　　↑|"
     L"フィルタ低←　→フィルタ高|　　　　　　↓|　　　レゾナンス強",
     255, 255, 255, 6, 1, 7, 0, 1},
    {L"リズミカルなディレイ（１６ビート系１）", L"RHYTHM_DELAY.JPEG",
     L"左右のクリックでリズムパターンを変更|　　　レゾナンス弱|　　　　　　↑|"
     L"フィルタ低←　→フィルタ高|　　　　　　↓|　　　レゾナンス強",
     255, 255, 255, 6, 1, 7, 0, 1},
    {L"泡っぽいディレイ", L"GRANULAR1.JPEG",
     L"左クリック：かき混ぜる|　　　レゾナンス弱|　　　　　　↑|フィルタ低←　→フィルタ高|"
     L"　　　　　　↓|　　　レゾナンス強",
     255, 255, 255, 6, 1, 7, 0, 0},
};

// Builds the byte image that GetEffectInfo is compared with, so what the row does not set has to
// be zero as well.
EffectInfo Expected(const Row& row)
{
    EffectInfo info;
    // Clears padding and the characters behind the string terminators, which wcscpy leaves alone
    // but the memcmp of the whole struct does see.
    std::memset(&info, 0, sizeof info);
    // wcscpy checks no length: a longer text in kRows must still fit its array in EffectInfo,
    // terminator included.
    std::wcscpy(info.name, row.name);
    std::wcscpy(info.picture, row.picture);
    std::wcscpy(info.description, row.legend);
    // Red is the top byte, then green, blue, and two 4-bit fields. The first row, 30, 255, 90, 9,
    // 1, gives 0x1EFF5A91. The fields are unsigned, so shifting a red of 255 by 24 bits stays well
    // defined.
    info.legendStyle = row.red << 24 | row.green << 16 | row.blue << 8 | row.position << 4
                       | row.shown;
    info.input1Flags = row.input1Flags;
    info.input2Flags = row.input2Flags;
    info.effectFlags = row.effectFlags;
    return info;
}

// Tests that need an initialised plug-in derive from this. The plug-in is shared by the suite and
// keeps its state from one test to the next; the host client is a member and so is new for each
// test.
class PluginExports : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plugin = new PluginLibrary();
        ASSERT_EQ(plugin->Initialize(), 0) << plugin->LastErrorText();
    }
    static void TearDownTestSuite()
    {
        // Ends a run that a failed assertion may have left behind, before the library goes; with
        // nothing running, Stop still returns 0.
        plugin->Stop();
        delete plugin;
        plugin = nullptr;
    }
    void SetUp() override { ASSERT_EQ(host.Load(), 0); }

    // Renders a block of the running network over two live input planes
    // into the host's two output planes, with two more planes behind them
    // that nothing may write.
    void ExpectTwoPlanesWritten()
    {
        // A marker value: an output sample still equal to 7 counts as not written.
        constexpr float kUntouched = 7.0f;
        // Planes lie one after another, 256 samples each, so samples 0 to 511 of the output belong
        // to the host and 512 to 1023 are the guard.
        std::vector<float> in(2 * 256, 0.25f), out(4 * 256, kUntouched);
        ASSERT_EQ(host.api.DoSample(in.data(), out.data(), 256), 0);
        // Both conditions are needed: the marker itself is finite, so a finiteness check alone
        // would pass a plane that was skipped.
        EXPECT_TRUE(std::all_of(out.begin(), out.begin() + 2 * 256,
                                [](float x) { return std::isfinite(x) && x != kUntouched; }));
        EXPECT_TRUE(std::all_of(out.begin() + 2 * 256, out.end(), [](float x) {
            return x == kUntouched;
        })) << "the network writes more than two planes";
    }

    // How many objects the engine holds: the index a probe object gets.
    // The probe clears the engine again.
    int ObjectsInEngine()
    {
        // Objects are numbered from 0 in the order they are made, so the probe's index equals the
        // number of objects before it: 0 means an empty engine.
        int classIndex = -1;
        host.api.GetClassIndexByName(L"AUDIO_SEND", &classIndex);
        const int index = host.api.MakeCalcObject(classIndex);
        // This removes the whole network and not just the probe, so call the helper only once the
        // network is no longer wanted.
        host.ClearCalcObjects();
        return index;
    }

    // Static because SetUpTestSuite runs before a fixture object exists.
    static PluginLibrary* plugin;
    // The host's own client, as a play run holds one.
    dorve::DSPEngineClient host;
};

PluginLibrary* PluginExports::plugin = nullptr;

// Valid parameters that tests then spoil one field at a time. Zero initialisation leaves both
// table pointers null, which stands for live sources, and the host is said to have no second live
// input.
EffectParams LiveParams(float tempo = 120.0f, int load = 1)
{
    EffectParams p{};
    p.noSecondLiveInput = 1;
    p.samplingRate = 48000;
    p.tempo = tempo;
    p.processingLoad = load;
    return p;
}

// The evolutionary theremin at 8000 Hz: its world refuses its 20000 Hz band
// when the network is prepared, after the whole network was built.
EffectParams ThereminRefusedWhenPrepared(const std::vector<float>& model)
{
    // The result borrows the model's buffer without copying it, so the vector must outlive the
    // Prepare call; do not pass a temporary.
    EffectParams p = LiveParams();
    p.table1 = model.data();
    p.table1Frames = static_cast<int>(model.size());
    p.table1Rate = 44100;
    // 8000 is the lowest rate inside the accepted range, so the plug-in's own rate check lets it
    // through and the refusal comes from the engine.
    p.samplingRate = 8000;
    return p;
}

TEST_F(PluginExports, TheTwentyRowsAreExact)
{
    ASSERT_EQ(plugin->GetEffectCount(), 20);
    for (unsigned i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EffectInfo info;
        // Starts from garbage, so that a byte GetEffectInfo leaves unwritten differs from the zero
        // in Expected() and fails the memcmp.
        std::memset(&info, 0x5A, sizeof info);
        ASSERT_EQ(plugin->GetEffectInfo(i, &info), 0);
        const EffectInfo expected = Expected(kRows[i]);
        // The two text comparisons add no coverage beyond the memcmp, but they print a readable
        // difference when a row is wrong.
        EXPECT_EQ(std::wstring(info.name), std::wstring(expected.name));
        EXPECT_EQ(std::wstring(info.description), std::wstring(expected.description));
        EXPECT_EQ(std::memcmp(&info, &expected, sizeof info), 0);
    }
}

TEST_F(PluginExports, IndexOutsideTheTableIsRefusedAndTouchesNothing)
{
    // 20 is the first index past the end; the second value is 4294967295 as unsigned and becomes
    // -1 in the signed argument of Prepare, so both ends of the range are tried.
    for (const unsigned index : {20u, static_cast<unsigned>(-1), 0x7FFFFFFFu, 1000u}) {
        SCOPED_TRACE(index);
        EffectInfo info;
        std::memset(&info, 0xA5, sizeof info);
        EffectInfo untouched;
        // Filled with the same pattern as info, so equality afterwards shows that a refused call
        // wrote nothing.
        std::memset(&untouched, 0xA5, sizeof untouched);
        EXPECT_EQ(plugin->GetEffectInfo(index, &info), -1);
        EXPECT_EQ(plugin->LastErrorText(), L"Index Error");
        EXPECT_EQ(std::memcmp(&info, &untouched, sizeof info), 0);

        // These parameters are acceptable, which leaves the index as the only reason to refuse.
        const EffectParams params = LiveParams();
        EXPECT_EQ(plugin->Prepare(static_cast<int>(index), &params), -1);
        EXPECT_EQ(plugin->LastErrorText(), L"Index Error");
        EXPECT_EQ(ObjectsInEngine(), 0);
    }
}

// Stands outside the fixture because the fixture's plug-in is already initialised.
TEST(PluginBeforeInitialize, CountsAndReportsWithoutAnEngine)
{
    // A copy of the library is a fresh instance, never initialised.
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
                                         / ("varno1_fresh_" + std::to_string(::getpid()));
    // The process id in the folder's name keeps test processes running in parallel from
    // overwriting each other's copy.
    std::filesystem::create_directories(folder);
    const std::filesystem::path copy = folder / "VARNO1.so";
    std::filesystem::copy_file(PluginLibrary::DefaultPath(), copy,
                               std::filesystem::copy_options::overwrite_existing);
    {
        // The inner scope ends this object's life before the folder with the library file is
        // removed.
        PluginLibrary fresh(copy.string());
        EXPECT_EQ(fresh.GetEffectCount(), 20);
        EXPECT_EQ(fresh.LastErrorText(), L"");
        EXPECT_EQ(fresh.Stop(), 0);

        // The null pointer is harmless here since the index is refused first; the call serves to
        // leave "Index Error" as the text that is cut below.
        ASSERT_EQ(fresh.GetEffectInfo(20, nullptr), -1);
        struct Cut {
            // Counted in wide characters with the terminator included: the text has 11 characters,
            // so 12 just holds it, 6 leaves "Index", and 1 leaves only the terminator.
            int bufferSize;
            const wchar_t* text;
        };
        for (const Cut& cut :
             {Cut{255, L"Index Error"}, Cut{12, L"Index Error"}, Cut{6, L"Index"}, Cut{1, L""}}) {
            SCOPED_TRACE(cut.bufferSize);
            wchar_t buffer[256];
            // The filler makes a missing terminator visible, as the string read back would run on
            // into # characters.
            std::wmemset(buffer, L'#', 256);
            EXPECT_EQ(fresh.LastError(buffer, cut.bufferSize), 0);
            EXPECT_EQ(std::wstring(buffer), cut.text);
        }
        wchar_t untouched[4] = L"abc";
        // A size of 0 leaves no room even for a terminator, so the buffer must stay as it was.
        EXPECT_EQ(fresh.LastError(untouched, 0), 0);
        EXPECT_EQ(std::wstring(untouched), L"abc");
    }
    std::filesystem::remove_all(folder);
}

// Refusals before anything is built: the text, and nothing made.
TEST_F(PluginExports, PrepareRefusesWhatWouldCorruptOrDivide)
{
    // Two frames of two values, used where a table has to be present but its length or rate is
    // wrong.
    const float stereo[4] = {0.5f, -0.5f, 0.25f, -0.25f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        int effect;
        EffectParams params;
        const wchar_t* text;
    };
    // Takes the parameters by value, so a change made for one case does not reach the shared live
    // set or the other cases.
    auto with = [](EffectParams p, auto change) {
        change(p);
        return p;
    };
    const EffectParams live = LiveParams();
    // Each case breaks one condition for an effect that checks it, so the text identifies the
    // check that fired. The vocoder's limit of 27032 Hz follows from its upper filter: 12000 Hz
    // plus 7 % is 12840 Hz, which must lie within 95 % of half the rate, and 2 × 12840 / 0.95 is
    // about 27031.6, rounded up.
    const Case cases[] = {
        {"load 3", 8, with(live, [](EffectParams& p) { p.processingLoad = 3; }),
         L"処理負荷が有効範囲(0～2)に収まっていません"},
        {"load -1", 12, with(live, [](EffectParams& p) { p.processingLoad = -1; }),
         L"処理負荷が有効範囲(0～2)に収まっていません"},
        {"rate 0", 13, with(live, [](EffectParams& p) { p.samplingRate = 0; }), kRateRangeText},
        {"rate -48000", 17, with(live, [](EffectParams& p) { p.samplingRate = -48000; }),
         kRateRangeText},
        {"rate 7999", 2, with(live, [](EffectParams& p) { p.samplingRate = 7999; }),
         kRateRangeText},
        {"rate 192001", 2, with(live, [](EffectParams& p) { p.samplingRate = 192001; }),
         kRateRangeText},
        // Delay lines and tables of this length would take gigabytes.
        {"rate 318735359", 16, with(live, [](EffectParams& p) { p.samplingRate = 318735359; }),
         kRateRangeText},
        // A filter tuned above half the rate would grow without bound.
        {"vocoder at 22050 Hz", 12, with(live, [](EffectParams& p) { p.samplingRate = 22050; }),
         L"このエフェクトには27032Hz以上のサンプリング周波数が必要です"},
        {"tempo NaN", 17, with(live, [&](EffectParams& p) { p.tempo = nan; }),
         L"BPMは0より大きい有限の値である必要があります"},
        {"tempo inf", 18, with(live, [&](EffectParams& p) { p.tempo = inf; }),
         L"BPMは0より大きい有限の値である必要があります"},
        {"tempo 0", 18, with(live, [](EffectParams& p) { p.tempo = 0.0f; }),
         L"BPMは0より大きい有限の値である必要があります"},
        {"tempo -120", 17, with(live, [](EffectParams& p) { p.tempo = -120.0f; }),
         L"BPMは0より大きい有限の値である必要があります"},
        {"no impulse response", 9, live, L"オーディオソース2はファイルから指定する必要があります"},
        {"impulse response of 0 frames", 10,
         with(live,
              [&](EffectParams& p) {
                  // The frame count is left at 0, so the pointer alone does not make the source
                  // usable.
                  p.table2 = stereo;
                  p.table2Rate = 48000;
              }),
         L"オーディオソース2の音声データが空か、サンプリング周波数が無効です"},
        {"impulse response at rate 0", 9,
         with(live,
              [&](EffectParams& p) {
                  // Here the length is valid and the rate stays 0, which would otherwise become a
                  // divisor or a ratio of zero.
                  p.table2 = stereo;
                  p.table2Frames = 2;
              }),
         L"オーディオソース2の音声データが空か、サンプリング周波数が無効です"},
        {"source 1 of -1 frames", 12,
         with(live,
              [&](EffectParams& p) {
                  p.table1 = stereo;
                  p.table1Frames = -1;
                  p.table1Rate = 44100;
              }),
         L"オーディオソース1の音声データが空か、サンプリング周波数が無効です"},
        {"source 1 at rate -1", 8,
         with(live,
              [&](EffectParams& p) {
                  p.table1 = stereo;
                  p.table1Frames = 2;
                  p.table1Rate = -1;
              }),
         L"オーディオソース1の音声データが空か、サンプリング周波数が無効です"},
        // The motors take their grain counts from a table by load.
        {"motor at load 3", 2, with(live, [](EffectParams& p) { p.processingLoad = 3; }),
         L"処理負荷が有効範囲(0～2)に収まっていません"},
        {"evolutionary theremin without its file", 11, live,
         L"オーディオソース1はファイルから指定する必要があります"},
        {"bubbly delay at load 3", 19, with(live, [](EffectParams& p) { p.processingLoad = 3; }),
         L"処理負荷が有効範囲(0～2)に収まっていません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(plugin->Prepare(c.effect, &c.params), -1);
        EXPECT_EQ(plugin->LastErrorText(), c.text);
        // Whole and terminated within the plug-in's own 100 characters.
        wchar_t buffer[100];
        std::wmemset(buffer, L'#', 100);
        EXPECT_EQ(plugin->LastError(buffer, 100), 0);
        EXPECT_EQ(std::wstring(buffer), c.text);
        // Checked after the texts have been read; the probe also leaves the engine empty for the
        // next case.
        EXPECT_EQ(ObjectsInEngine(), 0);
    }
    // Effect 8 exists, so it is the missing parameter block that is refused, with a text of its
    // own.
    EXPECT_EQ(plugin->Prepare(8, nullptr), -1);
    EXPECT_EQ(plugin->LastErrorText(), L"パラメータが指定されていません");
}

TEST_F(PluginExports, TempoMattersOnlyWhereTheEffectUsesIt)
{
    // Effects 17 and 18 refuse this same NaN in the cases above; effect 8 must accept it.
    EffectParams params = LiveParams(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(plugin->Prepare(8, &params), 0) << plugin->LastErrorText();
    EXPECT_EQ(plugin->Stop(), 0);
}

TEST_F(PluginExports, OneEngineServesThePluginAndTheHost)
{
    const EffectParams params = LiveParams();
    ASSERT_EQ(plugin->Prepare(8, &params), 0) << plugin->LastErrorText();

    // The host's client sees the prepared network: structural calls are
    // refused, the run path works.
    try {
        // The client's wrapper reports a refusal by throwing, whereas calls through host.api
        // return a code, hence the try block here and plain comparisons below.
        host.SetSamplingRate(48000);
        ADD_FAILURE() << "SetSamplingRate was accepted while the network runs";
    } catch (const dorve::Exception& e) {
        EXPECT_STREQ(e.text, kRunningText);
    }
    std::vector<float> in(2 * 256, 0.25f), out(2 * 256, 7.0f);
    EXPECT_EQ(host.api.DoSample(in.data(), out.data(), 256), 0);
    EXPECT_TRUE(
        std::all_of(out.begin(), out.end(), [](float x) { return std::isfinite(x) && x != 7.0f; }));

    // A second Prepare leaves the running network alone.
    EXPECT_EQ(plugin->Prepare(12, &params), -1);
    EXPECT_EQ(plugin->LastErrorText(), kRunningText);
    // Renders again after the refusal, since a Prepare that cleared the engine before checking for
    // a run would break this call.
    EXPECT_EQ(host.api.DoSample(in.data(), out.data(), 256), 0);

    EXPECT_EQ(plugin->Stop(), 0);
    // The call refused above succeeds now, which shows that Stop released the engine for the
    // host's client too.
    EXPECT_EQ(host.SetSamplingRate(48000), 0);
    // A second Stop with nothing running is accepted.
    EXPECT_EQ(plugin->Stop(), 0);
}

TEST_F(PluginExports, ARefusedNetworkLeavesNothingInTheEngine)
{
    // At 20 beats per minute the line would be 12 s long, more than a delay
    // line holds: the engine refuses it in the middle of the build.
    const EffectParams slow = LiveParams(20.0f);
    // A tempo of 20 is positive and finite, so it passes the plug-in's tempo check. A beat lasts
    // 60 / 20 = 3 s and the 12 s line spans four of them; at the default 120 it would take 2 s.
    EXPECT_EQ(plugin->Prepare(17, &slow), -1);
    EXPECT_EQ(plugin->LastErrorText(), L"属性値は有効範囲に収まっていません()");
    EXPECT_EQ(ObjectsInEngine(), 0);

    // The whole network is built, and PrepareDSP refuses it.
    const std::vector<float> model(4410, 0.5f);
    // The model is a tenth of a second long, 4410 frames at 44100 Hz, and is valid in itself; the
    // output rate is what causes the refusal.
    const EffectParams theremin = ThereminRefusedWhenPrepared(model);
    EXPECT_EQ(plugin->Prepare(11, &theremin), -1);
    // The parentheses name the class that refused, unlike the empty pair in the text above.
    EXPECT_EQ(plugin->LastErrorText(), L"属性値は有効範囲に収まっていません(EVO_WORLD)");
    EXPECT_EQ(ObjectsInEngine(), 0);
}

// The random-call fuzzer's first finding: a network refused after it was
// built stayed in the engine, and the next Prepare built on top of it: four
// sends writing four planes into the host's two.
TEST_F(PluginExports, APrepareAfterARefusedOneBuildsOnlyItsOwnNetwork)
{
    const std::vector<float> model(4410, 0.5f);
    const EffectParams theremin = ThereminRefusedWhenPrepared(model);
    // Do not count the objects at this point: ObjectsInEngine() clears the engine and would hide
    // the leftovers this test looks for.
    ASSERT_EQ(plugin->Prepare(11, &theremin), -1);
    const EffectParams vocoder = LiveParams();
    ASSERT_EQ(plugin->Prepare(12, &vocoder), 0) << plugin->LastErrorText();
    ExpectTwoPlanesWritten();
    EXPECT_EQ(plugin->Stop(), 0);
}

TEST_F(PluginExports, PrepareStartsFromAnEmptyEngine)
{
    // Objects another client made and left behind.
    int sendClass = -1;
    ASSERT_EQ(host.api.GetClassIndexByName(L"AUDIO_SEND", &sendClass), 0);
    // The expected 0 is the new object's index, which the next call relies on when it addresses
    // object 0.
    ASSERT_EQ(host.Check(host.api.MakeCalcObject(sendClass)), 0);
    // Gives the stray send's property 0 a constant input of 0.5, so that it is a connected object
    // and not just an idle one.
    ASSERT_EQ(host.Check(host.api.PatchBase(0, 0, 0.5f)), 0);
    const EffectParams params = LiveParams();
    ASSERT_EQ(plugin->Prepare(8, &params), 0) << plugin->LastErrorText();
    ExpectTwoPlanesWritten();
    EXPECT_EQ(plugin->Stop(), 0);
}

TEST_F(PluginExports, InitializeDuringARunIsRefusedAndTheRunGoesOn)
{
    const EffectParams params = LiveParams();
    ASSERT_EQ(plugin->Prepare(8, &params), 0) << plugin->LastErrorText();
    EXPECT_EQ(plugin->Initialize(), -1);
    EXPECT_EQ(plugin->LastErrorText(), kRunningText);
    // Rendering proves that the refused Initialize left the network intact, which the return code
    // alone would not show.
    ExpectTwoPlanesWritten();
    EXPECT_EQ(plugin->Stop(), 0);
    // The plug-in still has its engine.
    ASSERT_EQ(plugin->Prepare(8, &params), 0) << plugin->LastErrorText();
    EXPECT_EQ(plugin->Stop(), 0);
    // With the run over, initialising again is allowed, and it leaves the plug-in ready for the
    // tests that follow.
    EXPECT_EQ(plugin->Initialize(), 0);
}

TEST_F(PluginExports, ASecondLiveSourceWithNothingToShareIsRefusedClearly)
{
    const std::vector<float> model(4410, 0.5f);
    EffectParams params = LiveParams();
    // With source 1 read from a table there is no live input for source 2 to share, and
    // LiveParams() has already ruled out a second one.
    params.table1 = model.data();
    params.table1Frames = 4410;
    params.table1Rate = 44100;
    EXPECT_EQ(plugin->Prepare(12, &params), -1);
    EXPECT_EQ(plugin->LastErrorText(), L"オーディオソース2が使用できるオーディオ入力がありません");
    EXPECT_EQ(plugin->Stop(), 0);
    // The only change between the refused and the accepted call: the host now offers a second live
    // input.
    params.noSecondLiveInput = 0;
    EXPECT_EQ(plugin->Prepare(12, &params), 0) << plugin->LastErrorText();
    EXPECT_EQ(plugin->Stop(), 0);
}

} // namespace
