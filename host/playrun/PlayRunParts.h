#pragma once
// The pieces of one play run as the program makes them: the run's engine
// client, the file sources, the chosen effect of the catalog, the audio
// output (the pro-audio driver or the wave devices) and the recorder; and
// the performance window's calls on them. User-interface thread only. The
// audio thread reaches the engine client and the recorder through the
// render routine's pointers, which are set before the output opens and
// cleared only after the output object is deleted.
//
// The effect's picture and the output device are made by what the owner
// hands in: the program's windows load pictures their way and the program
// makes the real devices, while a test can load and make its own.

#include "PlayRun.h"
#include "host/core/CCachedWavFileIO.h"
#include "host/core/CWaveAPI.h"
#include "host/core/EffectPlugin.h"
#include "host/core/WaveSource.h"

#include "client/DSPEngineClient.h"

#include <functional>
#include <memory>

class PlayRunParts final : public PlayRunServices, private PerformanceTarget {
public:
    // The entry of item `effect` of the effect list, or null.
    using EntryLookup = std::function<EffectEntry*(int effect)>;
    // A new, unopened output: the wave devices or the pro-audio driver.
    using OutputFactory = std::function<std::unique_ptr<CWaveAPI>(bool waveDevices)>;

    PlayRunParts(EntryLookup entry, PictureLoader loadPicture, OutputFactory makeOutput);
    ~PlayRunParts() override;

    void LoadEngine() override;
    SourceTable LoadWaveSource(int source, const std::string& path, bool stereo) override;
    void PrepareEffect(int effect, const EffectParams& params) override;
    void CreateOutput(bool waveDevices) override;
    void CreateRecorder() override;
    bool OpenForRecording(int sampleKind, const std::string& path, unsigned bufferBytes) override;
    int OpenOutput(int bufferSize, const std::string& deviceName, const std::string& in1Name,
                   const std::string& in2Name, const std::string& outName) override;
    PerformanceTarget& Performance() override { return *this; }
    std::wstring OutputFailureReason() override;
    void DeleteOutput() override;
    std::optional<RunFailure> DeleteRecorder() override;
    void FreeSources() override;
    std::optional<RunFailure> DestroyEngine() override;

private:
    int StartOutput() override;
    int StopOutput() override;
    void StopEffect() override;
    void SetMousePos(float x, float y) override;
    void SetButtonDown(int button) override;
    void SetButtonUp(int button) override;

    EntryLookup entry;
    PictureLoader loadPicture;
    OutputFactory makeOutput;
    std::unique_ptr<dorve::DSPEngineClient> engine;
    WaveSource sources[2];
    EffectEntry* currentEffect = nullptr;
    std::unique_ptr<CWaveAPI> output;
    std::unique_ptr<CCachedWavFileIO> recorder;
};
