// Play runs with the program's own parts and services and no windows: the
// real plug-in's effect on the real engine, a file source, the pro-audio
// output on the test driver and a recording. What the run plays and
// records, and which step lets go of the output, the recorder and the
// engine, in what order, after a performance and after each step that can
// fail.

#include "host/core/RenderBlock.h"
#include "host/devices/CASIOOut.h"
#include "host/playrun/PlayRun.h"
#include "platform/FileError.h"
#include "platform/PostedMessages.h"
#include "resources/HostStrings.h"
#include "support/TempFolder.h"
#include "support/TestDriverControl.h"
#include "support/WavFileView.h"
#include "support/WavFixtures.h"
#include "support/WindowlessServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace {

using platform::drivers::TestDriverSetup;

constexpr int kEchoScratch = 8; // source 1 live or from a file
constexpr int kBoxScratch = 9;  // source 2 only from a file

// Which pieces of a run are held, and which step of the run let each go
// ("DeleteOutput: output"). The output is watched from its own destructor
// as well, so that its place among the releases of one step is exact.
class Releases {
public:
    void Begin()
    {
        step.clear();
        log.clear();
        held = Now();
    }
    void Step(const char* name) { step = name; }
    void Note()
    {
        const Held now = Now();
        if (held.output && !now.output)
            log.push_back(step + ": output");
        if (held.recorder && !now.recorder)
            log.push_back(step + ": recorder");
        if (held.engine && !now.engine)
            log.push_back(step + ": engine");
        held = now;
    }
    bool AnyHeld() const
    {
        const Held now = Now();
        return now.output || now.recorder || now.engine;
    }

    int liveOutputs = 0;
    // A client the test holds itself, which no run owns.
    const dorve::DSPEngineClient* rival = nullptr;
    std::vector<std::string> log;

private:
    struct Held {
        bool output;
        bool recorder;
        bool engine;
    };
    Held Now() const
    {
        const dorve::DSPEngineClient* registered = dorve::DSPEngineClient::Registered();
        return {liveOutputs > 0, activeRecorder.load() != nullptr,
                activeEngineClient.load() != nullptr
                    || (registered != nullptr && registered != rival)};
    }

    std::string step;
    Held held{};
};

// The real output, watched while it closes.
class WatchedOutput final : public CWaveAPI {
public:
    explicit WatchedOutput(Releases& releases) : releases(releases) { ++releases.liveOutputs; }
    ~WatchedOutput() override
    {
        releases.Note();
        real.reset();
        --releases.liveOutputs;
        releases.Note();
    }

    int Open(int bufferSize, const std::string& deviceName, const std::string& in1Name,
             const std::string& in2Name, const std::string& outName) override
    {
        return real->Open(bufferSize, deviceName, in1Name, in2Name, outName);
    }
    int Start() override { return real->Start(); }
    int Stop() override { return real->Stop(); }
    int Close() override { return real->Close(); }

private:
    Releases& releases;
    std::unique_ptr<CWaveAPI> real = std::make_unique<CASIOOut>();
};

// The real parts, each step passed on and followed by a look at what it
// let go, whether it returns or throws.
class WatchedParts final : public PlayRunServices {
public:
    WatchedParts(PlayRunServices& parts, Releases& releases) : parts(parts), releases(releases) { }

    void LoadEngine() override
    {
        Step("LoadEngine", [&] { parts.LoadEngine(); });
    }
    SourceTable LoadWaveSource(int source, const std::string& path, bool stereo) override
    {
        return Step("LoadWaveSource", [&] { return parts.LoadWaveSource(source, path, stereo); });
    }
    void PrepareEffect(int effect, const EffectParams& params) override
    {
        Step("PrepareEffect", [&] { parts.PrepareEffect(effect, params); });
    }
    void CreateOutput(bool waveDevices) override
    {
        Step("CreateOutput", [&] { parts.CreateOutput(waveDevices); });
    }
    void CreateRecorder() override
    {
        Step("CreateRecorder", [&] { parts.CreateRecorder(); });
    }
    bool OpenForRecording(int sampleKind, const std::string& path, unsigned bufferBytes) override
    {
        return Step("OpenForRecording",
                    [&] { return parts.OpenForRecording(sampleKind, path, bufferBytes); });
    }
    int OpenOutput(int bufferSize, const std::string& deviceName, const std::string& in1Name,
                   const std::string& in2Name, const std::string& outName) override
    {
        return Step("OpenOutput", [&] {
            return parts.OpenOutput(bufferSize, deviceName, in1Name, in2Name, outName);
        });
    }
    PerformanceTarget& Performance() override { return parts.Performance(); }
    void DeleteOutput() override
    {
        Step("DeleteOutput", [&] { parts.DeleteOutput(); });
    }
    std::optional<RunFailure> DeleteRecorder() override
    {
        return Step("DeleteRecorder", [&] { return parts.DeleteRecorder(); });
    }
    void FreeSources() override
    {
        Step("FreeSources", [&] { parts.FreeSources(); });
    }
    std::optional<RunFailure> DestroyEngine() override
    {
        return Step("DestroyEngine", [&] { return parts.DestroyEngine(); });
    }

private:
    template <typename Call>
    auto Step(const char* name, Call call) -> decltype(call())
    {
        releases.Step(name);
        struct LookAfter {
            Releases& releases;
            ~LookAfter() { releases.Note(); }
        } lookAfter{releases};
        return call();
    }

    PlayRunServices& parts;
    Releases& releases;
};

// The performer: the recording's file, and a performance that steps the
// test driver, moves the mouse, presses the left button and ends with Esc
// (the output fades out, the effect stops).
class Performer final : public PlayRunUi {
public:
    // `take`: the recording's file, or nothing for a cancelled dialog.
    Performer(HostServices& services, const TestDriverControl& driver,
              std::optional<std::string> take)
        : services(services), driver(driver), take(std::move(take))
    {
    }

    void ShowMessage(int id) override { messages.push_back(id); }
    void ShowText(const std::wstring& text) override { texts.push_back(text); }
    std::optional<std::string> AskRecordingPath() override { return take; }
    int RunPerformance(int effect, int, PerformanceTarget& target) override
    {
        // The picture is dropped when the effect stops.
        if (const auto* shown = dynamic_cast<const PictureBytes*>(services.Picture(effect))) {
            pictureName = std::filesystem::path(shown->Path()).filename().string();
            pictureBytes = shown->Size();
        }
        preparedWhileShown = services.Prepared(effect);
        if (const int id = target.StartOutput())
            return id;
        EXPECT_TRUE(driver.Step(kBlocksBeforeMouse));
        target.SetMousePos(0.25f, 0.75f);
        target.SetButtonDown(0);
        EXPECT_TRUE(driver.Step(kBlocksBeforeStop - kBlocksBeforeMouse));
        target.SetButtonUp(0);
        // The driver keeps calling back while the output waits for its fade.
        std::future<int> stopped = std::async(std::launch::async,
                                              [&] { return target.StopOutput(); });
        while (stopped.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            driver.Step(1);
        EXPECT_EQ(stopped.get(), 0);
        target.StopEffect();
        performed = true;
        return 0;
    }
    void MakeBoard(const ScreenRect&) override { ++boards; }
    void DeleteBoard() override { --boards; }

    static constexpr int kBlocksBeforeMouse = 4;
    static constexpr int kBlocksBeforeStop = 12;

    std::vector<int> messages;
    std::vector<std::wstring> texts;
    std::string pictureName;
    std::size_t pictureBytes = 0;
    bool preparedWhileShown = false;
    bool performed = false;
    int boards = 0;

private:
    HostServices& services;
    const TestDriverControl& driver;
    std::optional<std::string> take;
};

// The rows of the failure table arrange the fixture's choices themselves.
class PlayRunPartsTest : public testing::Test {
public:
    void SetUp() override
    {
        UseMachineRegistrations({{"Test", "Test", 1}});
        while (platform::TakePostedMessageId() != 0) {
        }
        // 0.1 s of a 440 Hz tone, and a file that is no WAV file.
        std::vector<double> tone(4800);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.5 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 48000.0);
        WriteFile(folder / "tone.wav", PlainWav(3, 1, 48000, 32, tone));
        WriteFile(folder / "notes.wav", Bytes{'n', 'o', 't', 'e', 's'});

        std::vector<ListedEffect> effects;
        ASSERT_FALSE(services->ScanEffects(effects).fatal);
        ASSERT_GT(effects.size(), static_cast<std::size_t>(kBoxScratch));
        choices.tempoText = L"120.0";
        choices.effect = kEchoScratch;
        choices.info = effects[kEchoScratch].info;
        choices.fileSource[0] = true;
        choices.selectedFile[0] = "tone.wav";
        choices.directRecording = true;
        boxScratch = effects[kBoxScratch].info;

        settings.audioFilePath = folder.Path().string();
        settings.audioDeviceName = "Test";
        settings.audioOutName = "Out 1";
        settings.recDataType = 1; // 32-bit floats
        settings.recBufferSize = 64;
    }

    // One press of the play button; the run leaves nothing held.
    void Play(Performer& performer)
    {
        releases.Begin();
        WatchedParts parts(services->Play(), releases);
        PlayRun(choices, settings, parts, performer);
        EXPECT_FALSE(releases.AnyHeld()) << "the run let go of everything";
        EXPECT_EQ(performer.boards, 0) << "the board was made and deleted";
        EXPECT_FALSE(driver.Step(1)) << "the driver runs no more";
    }

    TempFolder folder;
    TestDriverControl driver;
    Releases releases;
    bool picturesLoad = true;
    std::unique_ptr<PeltanServices> services = WindowlessServices(
        [this](bool waveDevices) {
            EXPECT_FALSE(waveDevices);
            return std::make_unique<WatchedOutput>(releases);
        },
        [this](const std::string& path) {
            return picturesLoad ? LoadPictureBytes(path) : nullptr;
        });
    PlayChoices choices;
    EffectInfo boxScratch{};
    HostSettings settings;
    const std::string take = (folder / "take.wav").string();
};

TEST_F(PlayRunPartsTest, PlaysTheEffectRecordsItAndLetsGoOfOutputRecorderAndEngineInTurn)
{
    driver.Configure({});
    Performer performer(*services, driver, take);
    Play(performer);
    EXPECT_TRUE(performer.performed);
    EXPECT_TRUE(performer.messages.empty());
    EXPECT_TRUE(performer.texts.empty());
    EXPECT_EQ(releases.log,
              (std::vector<std::string>{"DeleteOutput: output", "DeleteRecorder: recorder",
                                        "DestroyEngine: engine"}));
    // The window showed the effect's own picture; Esc stopped the effect.
    EXPECT_EQ(performer.pictureName, "YAMABIKO.JPEG");
    EXPECT_GT(performer.pictureBytes, 0u);
    EXPECT_TRUE(performer.preparedWhileShown);
    EXPECT_FALSE(services->Prepared(kEchoScratch));

    // Every block the driver took was recorded, before the output's clipping
    // and fade: the blocks before Esc are what the driver played.
    const std::vector<float> left = driver.OutputFloats(0);
    const std::vector<float> right = driver.OutputFloats(1);
    const std::vector<float> recorded = WavFileView(take).Float32Samples();
    ASSERT_EQ(recorded.size(), 2 * left.size());
    const std::size_t beforeStop = Performer::kBlocksBeforeStop * 256u;
    ASSERT_GT(left.size(), beforeStop);
    float peak = 0.0f;
    for (std::size_t i = 0; i < beforeStop; ++i) {
        ASSERT_EQ(left[i],
                  std::clamp(recorded[2 * i], kAsioOutputRange.clipLow, kAsioOutputRange.clipHigh))
            << i;
        ASSERT_EQ(right[i], std::clamp(recorded[2 * i + 1], kAsioOutputRange.clipLow,
                                       kAsioOutputRange.clipHigh))
            << i;
        peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    }
    EXPECT_GT(peak, 0.01f) << "the effect played the file";
}

TEST_F(PlayRunPartsTest, EveryFailedStepLetsGoOfWhatTheRunHeldInTheSameOrder)
{
    using Log = std::vector<std::string>;
    const Log engineOnly{"DestroyEngine: engine"};
    const Log all{"DeleteOutput: output", "DeleteRecorder: recorder", "DestroyEngine: engine"};
    const std::string missingFolderTake = (folder / "missing" / "take.wav").string();
    struct Row {
        const char* what;
        void (*arrange)(PlayRunPartsTest&, TestDriverSetup&);
        bool rivalEngineClient;
        std::optional<std::string> takePath;
        Log releases;
        std::vector<int> messages;
        std::vector<std::wstring> texts;
    } const rows[] = {
        {"the engine cannot be loaded: the module already has its client",
         [](PlayRunPartsTest&, TestDriverSetup&) {},
         true,
         take,
         {},
         {},
         {dorve::DSPEngineClient::kSingleInstanceText}},
        {"source 1 is a file, but none is selected",
         [](PlayRunPartsTest& t, TestDriverSetup&) { t.choices.selectedFile[0].reset(); },
         false,
         take,
         engineOnly,
         {kIdsNoItemSelected},
         {}},
        {"the source file is no WAV file",
         [](PlayRunPartsTest& t, TestDriverSetup&) { t.choices.selectedFile[0] = "notes.wav"; },
         false,
         take,
         engineOnly,
         {},
         {LoadHostString(kIdsFileNotReadable)}},
        {"the plug-in refuses to prepare: the effect takes source 2 only from a file",
         [](PlayRunPartsTest& t, TestDriverSetup&) {
             t.choices.effect = kBoxScratch;
             t.choices.info = t.boxScratch;
         },
         false,
         take,
         engineOnly,
         {},
         {L"オーディオソース2はファイルから指定する必要があります"}},
        {"the picture cannot be loaded",
         [](PlayRunPartsTest& t, TestDriverSetup&) { t.picturesLoad = false; },
         false,
         take,
         engineOnly,
         {kIdsPictureNotLoaded},
         {}},
        {"the recording's folder is missing",
         [](PlayRunPartsTest&, TestDriverSetup&) {},
         false,
         missingFolderTake,
         all,
         {},
         {std::wstring(LoadHostString(kIdsRecordingFileNotOpened)) + L"\n"
          + platform::FileErrorText(ENOENT, missingFolderTake)}},
        {"the recording's file dialog is cancelled",
         [](PlayRunPartsTest&, TestDriverSetup&) {},
         false,
         std::nullopt,
         all,
         {},
         {}},
        {"the driver refuses to open",
         [](PlayRunPartsTest&, TestDriverSetup& s) { s.initFails = true; },
         false,
         take,
         all,
         {kIdsOutputPrepareFailed},
         {}},
        {"the driver refuses to start",
         [](PlayRunPartsTest&, TestDriverSetup& s) { s.startFails = true; },
         false,
         take,
         all,
         {kIdsOutputPrepareFailed},
         {}},
    };
    const PlayChoices played = choices;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        choices = played;
        picturesLoad = true;
        TestDriverSetup setup;
        row.arrange(*this, setup);
        driver.Configure(setup);
        std::optional<dorve::DSPEngineClient> rival;
        if (row.rivalEngineClient)
            rival.emplace();
        releases.rival = rival ? &*rival : nullptr;
        Performer performer(*services, driver, row.takePath);
        Play(performer);
        rival.reset();
        releases.rival = nullptr;
        EXPECT_FALSE(performer.performed);
        EXPECT_EQ(releases.log, row.releases);
        EXPECT_EQ(performer.messages, row.messages);
        EXPECT_EQ(performer.texts, row.texts);
        if (row.takePath) {
            EXPECT_FALSE(std::filesystem::exists(*row.takePath))
                << "a take without frames is removed";
        }
    }

    // Nothing of the failed runs stands in the way of the next.
    choices = played;
    driver.Configure({});
    Performer performer(*services, driver, take);
    Play(performer);
    EXPECT_TRUE(performer.performed);
    EXPECT_EQ(releases.log, all);
}

} // namespace
