/*
 * Runs PlayRun against one fake that stands for the services, the window side and the performance
 * at once, and checks the order of the calls, the values handed over and what is shown to the
 * user. Because a single RunRecorder implements all three interfaces, calls from different sides
 * land in one list and their relative order can be compared. A test sets choices, settings and the
 * recorder's failure switches, runs, and reads the recorder afterwards. The recorder does not
 * clear itself, so the tests that loop over cases build a new one for each.
 */
#include "host/playrun/PlayRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every call of a run in order; each step can be made to fail.
class RunRecorder : public PlayRunServices, public PlayRunUi, public PerformanceTarget {
public:
    // ShowMessage, ShowText, Performance and OutputFailureReason add nothing here, so the expected
    // lists leave them out; messages and texts have their own vectors. The tests compare the whole
    // list for equality, so a new entry in any of the fakes changes nearly every expectation.
    std::vector<std::string> calls;
    EffectParams params{};
    std::string openedNames[3];
    std::string sourcePaths[2];
    bool sourceStereo[2] = {false, false};
    bool outputWaveDevices = false;
    int recordKind = 0;
    unsigned recordBytes = 0;
    std::vector<int> messages;
    std::vector<std::wstring> texts;
    ScreenRect boardRect;

    // From here on the defaults describe a run in which nothing fails: zero results, an empty
    // reason and unset failures. A test changes only what its case is about.
    bool sourceFails = false;
    std::optional<RunFailure> prepareFailure;
    // The one optional here whose unset state is not the good case: nullopt plays a cancelled file
    // dialog.
    std::optional<std::string> recordingPath = std::string("/tmp/take.wav");
    bool recordingOpens = true;
    std::optional<RunFailure> recorderFailure;
    int openResult = 0;
    int startResult = 0;
    // Goes with a non-zero openResult or startResult. While it is empty the message id is expected
    // on screen; with a text in it, a sentence quoting that text is expected in place of the id.
    std::wstring outputReason;
    std::optional<RunFailure> destroyFailure;

    // PlayRunServices
    void LoadEngine() override { calls.push_back("LoadEngine"); }
    SourceTable LoadWaveSource(int source, const std::string& path, bool stereo) override
    {
        // source is 0 or 1 and indexes the arrays, but the log counts from 1, so source 0 appears
        // as LoadWaveSource1.
        calls.push_back("LoadWaveSource" + std::to_string(source + 1));
        sourcePaths[source] = path;
        sourceStereo[source] = stereo;
        // Thrown after the call is logged, so a refused source still appears as the last step
        // before the clean-up. PrepareEffect keeps the same order.
        if (sourceFails)
            throw RunFailure::Text(L"ファイルは読み取り可能な形式ではありません");
        // Frames and rate differ by source, 100 and 44100 for the first, 101 and 44101 for the
        // second, so mixed-up sources show in the parameters.
        return SourceTable{tables[source], 100 + source, 44100 + source};
    }
    void PrepareEffect(int effect, const EffectParams& p) override
    {
        calls.push_back("PrepareEffect" + std::to_string(effect));
        params = p;
        if (prepareFailure)
            throw *prepareFailure;
    }
    void CreateOutput(bool waveDevices) override
    {
        calls.push_back("CreateOutput");
        outputWaveDevices = waveDevices;
    }
    void CreateRecorder() override { calls.push_back("CreateRecorder"); }
    bool OpenForRecording(int sampleKind, const std::string&, unsigned bufferBytes) override
    {
        calls.push_back("OpenForRecording");
        recordKind = sampleKind;
        recordBytes = bufferBytes;
        return recordingOpens;
    }
    int OpenOutput(int, const std::string&, const std::string& in1, const std::string& in2,
                   const std::string& out) override
    {
        // The buffer size and the device name are not kept, so no test here checks them; only the
        // three port names are recorded.
        calls.push_back("OpenOutput");
        openedNames[0] = in1;
        openedNames[1] = in2;
        openedNames[2] = out;
        return openResult;
    }
    PerformanceTarget& Performance() override { return *this; }
    std::wstring OutputFailureReason() override { return outputReason; }
    void DeleteOutput() override { calls.push_back("DeleteOutput"); }
    std::optional<RunFailure> DeleteRecorder() override
    {
        calls.push_back("DeleteRecorder");
        // Returned, not thrown: the expected lists have FreeSources, DestroyEngine and DeleteBoard
        // follow even when the recorder reports a failure here.
        return recorderFailure;
    }
    void FreeSources() override { calls.push_back("FreeSources"); }
    std::optional<RunFailure> DestroyEngine() override
    {
        calls.push_back("DestroyEngine");
        return destroyFailure;
    }

    // PlayRunUi
    void ShowMessage(int id) override { messages.push_back(id); }
    void ShowText(const std::wstring& text) override { texts.push_back(text); }
    std::optional<std::string> AskRecordingPath() override
    {
        calls.push_back("AskRecordingPath");
        return recordingPath;
    }
    int RunPerformance(int, int, PerformanceTarget&) override
    {
        // The window is not played at all. A non-zero startResult stands for an output that was
        // opened but would not start.
        calls.push_back("RunPerformance");
        return startResult;
    }
    void MakeBoard(const ScreenRect& rect) override
    {
        calls.push_back("MakeBoard");
        boardRect = rect;
    }
    void DeleteBoard() override { calls.push_back("DeleteBoard"); }

    // PerformanceTarget (the window is not part of these tests)
    int StartOutput() override { return 0; }
    int StopOutput() override { return 0; }
    void StopEffect() override { }
    void SetMousePos(float, float) override { }
    void SetButtonDown(int) override { }
    void SetButtonUp(int) override { }

private:
    // One sample per source although 100 and 101 frames are reported: the tests look only at the
    // pointers and the counts, so a fake that read the tables would run past their end.
    float tables[2][1] = {{0.5f}, {0.25f}};
};

using Calls = std::vector<std::string>;
// The same five calls are expected however early a run stops. With a source file missing only
// LoadEngine has run, yet DeleteOutput and DeleteRecorder still follow, so services must accept a
// delete for something that was never created.
const Calls kCleanUp{"DeleteOutput", "DeleteRecorder", "FreeSources", "DestroyEngine",
                     "DeleteBoard"};

// A run that got past the tempo: the board first, the steps, the clean-up.
Calls Then(Calls steps)
{
    // steps is a copy, so the constant case tables stay as they are. Then({"LoadEngine"}) has
    // seven entries: MakeBoard, LoadEngine and the five of the clean-up.
    steps.insert(steps.begin(), "MakeBoard");
    steps.insert(steps.end(), kCleanUp.begin(), kCleanUp.end());
    return steps;
}

// GoogleTest builds this object anew for each TEST_F, so changes to choices and settings do not
// reach another test. Inside one test they last, which matters for the loops below.
class PlayRunTest : public testing::Test {
protected:
    PlayRunTest()
    {
        // The base case is a live run that succeeds. The two input ports have different names on
        // purpose of the rule tested further down: equal names would count as a single live input.
        choices.tempoText = L"120.0";
        choices.effect = 3;
        settings.audioFilePath = "/music";
        settings.audioDeviceName = "JACK";
        settings.audioIn1Name = "system:capture_1";
        settings.audioIn2Name = "system:capture_3";
        settings.audioOutName = "system:playback_1";
        settings.boardRect = {10, 20, 330, 260};
    }
    // The recorder is passed twice, once as the services and once as the user interface.
    void Run() { PlayRun(choices, settings, run, run); }

    PlayChoices choices;
    HostSettings settings;
    RunRecorder run;
};

// Covers the plain path with both sources live and no recording. CreateRecorder is absent from the
// steps, while DeleteRecorder is still expected in the clean-up.
TEST_F(PlayRunTest, LiveRunGoesThroughEveryStepAndCleansUpOutputFirst)
{
    Run();
    EXPECT_EQ(run.calls, Then({"LoadEngine", "PrepareEffect3", "CreateOutput", "OpenOutput",
                               "RunPerformance"}));
    EXPECT_TRUE(run.messages.empty());
    EXPECT_EQ(run.params.table1, nullptr);
    EXPECT_EQ(run.params.table2, nullptr);
    EXPECT_EQ(run.params.noSecondLiveInput, 0);
    // The rate, the processing load and the wave choice below are not set by the fixture; they pin
    // what PlayRun makes of untouched choices and settings.
    EXPECT_EQ(run.params.samplingRate, 48000);
    EXPECT_EQ(run.params.tempo, 120.0f);
    EXPECT_EQ(run.params.processingLoad, 1);
    EXPECT_FALSE(run.outputWaveDevices);
    EXPECT_EQ(run.openedNames[0], "system:capture_1");
    EXPECT_EQ(run.openedNames[1], "system:capture_3");
    EXPECT_EQ(run.openedNames[2], "system:playback_1");
    EXPECT_EQ(run.boardRect, (ScreenRect{10, 20, 330, 260}));
}

// A refused tempo is found before the board is made, so not even the clean-up calls may appear.
// 300.1 and 29.9 lie outside the range by their value, and abc holds no number.
TEST_F(PlayRunTest, TempoOutsideTheRangeStopsBeforeAnythingIsDone)
{
    for (const wchar_t* text : {L"300.1", L"29.9", L"0300.0", L"abc"}) {
        // Names the case by the length of its text, which differs for all four: 5, 4, 6 and 3
        // characters.
        SCOPED_TRACE(testing::Message() << "case " << std::wstring(text).size() << " chars");
        RunRecorder fresh;
        choices.tempoText = text;
        PlayRun(choices, settings, fresh, fresh);
        EXPECT_TRUE(fresh.calls.empty());
        EXPECT_EQ(fresh.messages, std::vector<int>{2204});
    }
    // Characters after the number do not make it invalid: 99x is read as 99. That the value
    // reaches params also shows that the run got as far as PrepareEffect.
    choices.tempoText = L"99x";
    Run();
    EXPECT_EQ(run.params.tempo, 99.0f);
}

TEST_F(PlayRunTest, InputNamesFollowTheSources)
{
    struct Case {
        const char* what;
        bool file[2];
        std::string in1, in2;
        std::string opened1, opened2;
        int noSecondLiveInput;
    } const cases[] = {
        {"both live on one port", {false, false}, "p", "p", "p", "", 1},
        {"both live, no ports", {false, false}, "", "", "", "", 1},
        {"source 1 from a file", {true, false}, "p", "q", "", "q", 0},
        {"source 2 from a file", {false, true}, "p", "q", "p", "", 1},
        {"both from files", {true, true}, "p", "q", "", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunRecorder fresh;
        // choices and settings carry over from row to row, so each row writes both flags and both
        // names. The file names are set for live sources too and must then have no effect.
        choices.fileSource[0] = c.file[0];
        choices.fileSource[1] = c.file[1];
        choices.selectedFile[0] = "a.wav";
        choices.selectedFile[1] = "b.wav";
        settings.audioIn1Name = c.in1;
        settings.audioIn2Name = c.in2;
        PlayRun(choices, settings, fresh, fresh);
        EXPECT_EQ(fresh.openedNames[0], c.opened1);
        EXPECT_EQ(fresh.openedNames[1], c.opened2);
        EXPECT_EQ(fresh.params.noSecondLiveInput, c.noSecondLiveInput);
    }
}

TEST_F(PlayRunTest, FileSourcesAreReadFromTheAudioFolderAndHandedToThePlugin)
{
    choices.fileSource[0] = choices.fileSource[1] = true;
    choices.selectedFile[0] = "voice.wav";
    // The brackets are part of the name and must survive unchanged in the path, after the folder
    // and a slash.
    choices.selectedFile[1] = "[loops.wav]";
    // 7 and 3 differ only in bit 2 (value 4), and that difference alone must turn the stereo
    // argument from false to true.
    choices.info.input1Flags = 7; // stereo file
    choices.info.input2Flags = 3; // mono file
    Run();
    EXPECT_EQ(run.calls, Then({"LoadEngine", "LoadWaveSource1", "LoadWaveSource2", "PrepareEffect3",
                               "CreateOutput", "OpenOutput", "RunPerformance"}));
    EXPECT_EQ(run.sourcePaths[0], "/music/voice.wav");
    EXPECT_EQ(run.sourcePaths[1], "/music/[loops.wav]");
    EXPECT_TRUE(run.sourceStereo[0]);
    EXPECT_FALSE(run.sourceStereo[1]);
    EXPECT_NE(run.params.table1, nullptr);
    EXPECT_EQ(run.params.table1Frames, 100);
    EXPECT_EQ(run.params.table1Rate, 44100);
    EXPECT_EQ(run.params.table2Frames, 101);
    EXPECT_EQ(run.params.table2Rate, 44101);
}

TEST_F(PlayRunTest, RecordingAsksForTheFileAndOpensBeforeTheOutput)
{
    struct Case {
        // Zero gives sample kind 1. Both 1 and 5 give kind 2, so a value beyond the first two is
        // handled like 1.
        int recDataType;
        int kind;
    } const cases[] = {{0, 1}, {1, 2}, {5, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "RecDataType " << c.recDataType);
        RunRecorder fresh;
        choices.directRecording = true;
        settings.recDataType = c.recDataType;
        // The setting is multiplied by 1024 on its way to the recorder: 60 * 1024 = 61440 bytes.
        settings.recBufferSize = 60;
        PlayRun(choices, settings, fresh, fresh);
        EXPECT_EQ(fresh.calls,
                  Then({"LoadEngine", "PrepareEffect3", "CreateOutput", "CreateRecorder",
                        "AskRecordingPath", "OpenForRecording", "OpenOutput", "RunPerformance"}));
        EXPECT_EQ(fresh.recordKind, c.kind);
        EXPECT_EQ(fresh.recordBytes, 61440u);
    }
}

TEST_F(PlayRunTest, FailuresAreShownOnceAndEverythingIsTakenDown)
{
    struct Case {
        const char* what;
        // A plain function pointer, which works because the lambdas capture nothing; what they
        // change has to come in as arguments.
        void (*arrange)(PlayChoices&, RunRecorder&);
        // Only the steps between MakeBoard and the clean-up; the loop adds the rest through Then.
        // messages and texts are compared whole, so a failure reported twice, or by both ways,
        // fails the case.
        Calls steps;
        std::vector<int> messages;
        std::vector<std::wstring> texts;
    } const cases[] = {
        {"file source without a selected file",
         [](PlayChoices& c, RunRecorder&) { c.fileSource[0] = true; },
         {"LoadEngine"},
         {1008},
         {}},
        {"source file refused with the reader's message",
         [](PlayChoices& c, RunRecorder& r) {
             // Only the second source is a file, so the log goes from LoadEngine straight to
             // LoadWaveSource2.
             c.fileSource[1] = true;
             c.selectedFile[1] = "x.wav";
             r.sourceFails = true;
         },
         {"LoadEngine", "LoadWaveSource2"},
         {},
         {L"ファイルは読み取り可能な形式ではありません"}},
        {"plug-in refuses with its text",
         [](PlayChoices&, RunRecorder& r) { r.prepareFailure = RunFailure::Text(L"Index Error"); },
         {"LoadEngine", "PrepareEffect3"},
         {},
         {L"Index Error"}},
        {"plug-in refuses without a text",
         [](PlayChoices&, RunRecorder& r) { r.prepareFailure = RunFailure::Text(L""); },
         {"LoadEngine", "PrepareEffect3"},
         {999},
         {}},
        {"picture missing",
         [](PlayChoices&, RunRecorder& r) { r.prepareFailure = RunFailure::Message(1000); },
         {"LoadEngine", "PrepareEffect3"},
         {1000},
         {}},
        {"recording file dialog cancelled: no message, no device opened",
         [](PlayChoices& c, RunRecorder& r) {
             c.directRecording = true;
             r.recordingPath.reset();
         },
         {"LoadEngine", "PrepareEffect3", "CreateOutput", "CreateRecorder", "AskRecordingPath"},
         {},
         {}},
        {"recording file not created: the recorder's text, once, at the clean-up",
         [](PlayChoices& c, RunRecorder& r) {
             c.directRecording = true;
             // A false result alone must show nothing. The message comes from DeleteRecorder, and
             // showing one at both places would report the same failure twice.
             r.recordingOpens = false;
             r.recorderFailure = RunFailure::Message(2202);
         },
         {"LoadEngine", "PrepareEffect3", "CreateOutput", "CreateRecorder", "AskRecordingPath",
          "OpenForRecording"},
         {2202},
         {}},
        {"recording not finished at the clean-up (its final flush): its text, once",
         [](PlayChoices& c, RunRecorder& r) {
             c.directRecording = true;
             // All steps succeed here, RunPerformance included; the failure first appears when the
             // recorder is deleted.
             r.recorderFailure = RunFailure::Text(L"No space left on device");
         },
         {"LoadEngine", "PrepareEffect3", "CreateOutput", "CreateRecorder", "AskRecordingPath",
          "OpenForRecording", "OpenOutput", "RunPerformance"},
         {},
         {L"No space left on device"}},
        {"device refuses to open",
         [](PlayChoices&, RunRecorder& r) { r.openResult = 1007; },
         {"LoadEngine", "PrepareEffect3", "CreateOutput", "OpenOutput"},
         {1007},
         {}},
        {"device refuses to start in the window",
         [](PlayChoices&, RunRecorder& r) { r.startResult = 1007; },
         {"LoadEngine", "PrepareEffect3", "CreateOutput", "OpenOutput", "RunPerformance"},
         {1007},
         {}},
        {"device refuses to open, with ALSA's reason",
         [](PlayChoices&, RunRecorder& r) {
             // The result is the same 1007 as in the cases above, but with a reason present the id
             // must not be shown as well.
             r.openResult = 1007;
             r.outputReason = L"snd_pcm_open: Host is down";
         },
         {"LoadEngine", "PrepareEffect3", "CreateOutput", "OpenOutput"},
         {},
         {L"音声出力の準備に失敗しました（理由：snd_pcm_open: Host is down）"}},
        {"device refuses to start in the window, with ALSA's reason",
         [](PlayChoices&, RunRecorder& r) {
             r.startResult = 1007;
             r.outputReason = L"snd_pcm_hw_params_set_rate: Invalid argument";
         },
         {"LoadEngine", "PrepareEffect3", "CreateOutput", "OpenOutput", "RunPerformance"},
         {},
         {L"音声出力の準備に失敗しました（理由：snd_pcm_hw_params_set_rate: Invalid argument）"}},
        {"engine client reports a failure when destroyed",
         [](PlayChoices&, RunRecorder& r) { r.destroyFailure = RunFailure::Text(L"stop failed"); },
         {"LoadEngine", "PrepareEffect3", "CreateOutput", "OpenOutput", "RunPerformance"},
         {},
         {L"stop failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // arrange works on a copy, so a switch set for one row, such as directRecording, is not
        // still on in the next.
        PlayChoices chosen = choices;
        RunRecorder fresh;
        c.arrange(chosen, fresh);
        PlayRun(chosen, settings, fresh, fresh);
        EXPECT_EQ(fresh.calls, Then(c.steps));
        EXPECT_EQ(fresh.messages, c.messages);
        EXPECT_EQ(fresh.texts, c.texts);
    }
}

// The name must match as a whole: one more character at its end selects the driver output again.
TEST_F(PlayRunTest, WaveDeviceEntryChoosesTheWaveOutput)
{
    settings.audioDeviceName = "MMEデバイス";
    Run();
    EXPECT_TRUE(run.outputWaveDevices);
    RunRecorder other;
    settings.audioDeviceName = "MMEデバイス2";
    PlayRun(choices, settings, other, other);
    EXPECT_FALSE(other.outputWaveDevices);
}

TEST_F(PlayRunTest, EmptyEffectListPlaysNothing)
{
    // The fixture's tempo is valid, so message 1008 is due to the effect number. The run stops
    // before the board is made, hence no clean-up calls either.
    choices.effect = -1;
    Run();
    EXPECT_TRUE(run.calls.empty());
    EXPECT_EQ(run.messages, std::vector<int>{1008});
}

} // namespace
