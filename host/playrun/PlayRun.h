#pragma once
// The play run: from a press of the play button to the return to the main
// dialog. It checks the tempo, loads the engine, reads the file sources,
// has the plug-in prepare the effect, opens the output (and a recording),
// runs the performance window and then takes everything down in a fixed
// order: output, recorder, sources, engine, board. Everything here runs on
// the user-interface thread; the audio thread only runs between the
// window's start and the deletion of the output.

#include "host/core/HostSettings.h"
#include "plugins/EffectInterface.h"

#include <optional>
#include <string>

// A failed step: a host message id (0: end without a message), or a text:
// the plug-in's or engine client's (999 is shown when it is empty), or a
// message with the platform's reason.
struct RunFailure {
    int messageId = 0;
    std::wstring text;
    bool isText = false;

    static RunFailure Message(int id) { return {id, {}, false}; }
    static RunFailure Text(std::wstring t) { return {0, std::move(t), true}; }
};

// A file source as the plug-in receives it: planar, normalised.
struct SourceTable {
    const float* samples = nullptr;
    int frames = 0;
    int rate = 0;
};

// What the performance window drives while it is open.
class PerformanceTarget {
public:
    virtual ~PerformanceTarget() = default;
    virtual int StartOutput() = 0; // 0, or a message id
    virtual int StopOutput() = 0;  // fades out and waits for it
    virtual void StopEffect() = 0; // the plug-in's Stop; the picture is dropped
    virtual void SetMousePos(float x, float y) = 0;
    virtual void SetButtonDown(int button) = 0;
    virtual void SetButtonUp(int button) = 0;
};

// The pieces a run drives: the engine client, the sources, the plug-in,
// the audio output and the recorder. Steps that fail throw RunFailure.
class PlayRunServices {
public:
    virtual ~PlayRunServices() = default;
    virtual void LoadEngine() = 0;
    // Reads source 0 or 1; a file that cannot be read throws its message.
    virtual SourceTable LoadWaveSource(int source, const std::string& path, bool stereo) = 0;
    // Builds and prepares effect `effect` of the effect list, then loads its picture.
    virtual void PrepareEffect(int effect, const EffectParams& params) = 0;
    virtual void CreateOutput(bool waveDevices) = 0;
    virtual void CreateRecorder() = 0;
    // False leaves the recorder's text, which deleting it hands back.
    virtual bool OpenForRecording(int sampleKind, const std::string& path,
                                  unsigned bufferBytes) = 0;
    virtual int OpenOutput(int bufferSize, const std::string& deviceName,
                           const std::string& in1Name, const std::string& in2Name,
                           const std::string& outName) = 0;
    virtual PerformanceTarget& Performance() = 0;
    // The platform's reason for the output's last failure to open or start
    // (ALSA's, for the wave devices), empty when it gave none.
    virtual std::wstring OutputFailureReason() { return {}; }
    // Clean-up, each safe to call when its piece was never made.
    virtual void DeleteOutput() = 0;
    // The recorder's failure text, if it has one, to be shown once.
    virtual std::optional<RunFailure> DeleteRecorder() = 0;
    virtual void FreeSources() = 0; // the second source's table, then the first's
    virtual std::optional<RunFailure> DestroyEngine() = 0;
};

// What a run needs of the windows.
class PlayRunUi {
public:
    virtual ~PlayRunUi() = default;
    virtual void ShowMessage(int id) = 0;
    virtual void ShowText(const std::wstring& text) = 0;
    // The recording file from the save dialog; nothing when cancelled.
    virtual std::optional<std::string> AskRecordingPath() = 0;
    // Shows the performance window with the cross-hair cursor and the main
    // dialog hidden, until it closes; the message id of a failed start, or 0.
    virtual int RunPerformance(int effect, int sizeMode, PerformanceTarget& target) = 0;
    // The performance board: made with the board rectangle before the
    // engine loads, deleted after the engine is destroyed, never shown.
    virtual void MakeBoard(const ScreenRect& boardRect) = 0;
    virtual void DeleteBoard() = 0;
};

// The main dialog's choices when the play button is pressed.
struct PlayChoices {
    std::wstring tempoText;
    int effect = -1; // the selected item of the effect list, -1 for none
    EffectInfo info{};
    bool fileSource[2] = {false, false};
    std::optional<std::string> selectedFile[2]; // the file lists' selected texts
    bool directRecording = false;
};

// The wave-device entry of the device list ("MMEデバイス"); any other
// device name is a driver.
bool IsMmeDeviceName(const std::string& deviceName);

void PlayRun(const PlayChoices& choices, const HostSettings& settings, PlayRunServices& services,
             PlayRunUi& ui);
