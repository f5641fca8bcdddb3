#pragma once
// The main window: the performer chooses the effect, the two sources and the
// tempo, switches direct recording on or off and presses play; the settings
// menu opens the settings dialogs. It holds the settings for the program's
// life: loaded at start-up, saved when it closes.

#include "WindowKit.h"
#include "host/core/HostSettings.h"
#include "host/playrun/HostServices.h"
#include "host/playrun/PlayRun.h"
#include "host/ui/logic/EffectControlRules.h"
#include "host/ui/logic/TapTempo.h"

#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

class CEnsouDlg;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxPanel;
class wxRadioButton;
class wxStaticBox;
class wxTextCtrl;

class CMorvashDlg : public wxFrame, private PlayRunUi {
public:
    explicit CMorvashDlg(HostServices& services);
    ~CMorvashDlg() override;
    // The start-up sequence; false when the plug-in scan failed and the
    // program closes at once (the exit sequence has run).
    bool Start();

private:
    struct SourceRow {
        wxStaticBox* group;
        wxRadioButton* device;
        wxRadioButton* file;
        wxChoice* files;
    };

    void CreateControls();
    void CreateMenu();
    void FillWaveLists();
    void UpdateEffectControls();
    void OnTap(wxCommandEvent& event);
    void OnPlay(wxCommandEvent& event);
    void OnSourceButton(wxCommandEvent& event);
    void OnHardwareSettings(wxCommandEvent& event);
    void OnAudioFolder(wxCommandEvent& event);
    void OnDirectRecording(wxCommandEvent& event);
    void OnProcessingLoad(wxCommandEvent& event);
    void OnPerformanceScreen(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnPostedMessages(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    void RunHardwareDialog();
    void Exit();

    // PlayRunUi
    void ShowMessage(int id) override;
    void ShowText(const std::wstring& text) override;
    std::optional<std::string> AskRecordingPath() override;
    int RunPerformance(int effect, int sizeMode, PerformanceTarget& target) override;
    void MakeBoard(const ScreenRect& boardRect) override;
    void DeleteBoard() override;

    HostServices& services;
    HostSettings settings;
    // Where the save dialog for recordings opens: the last recording's
    // folder once there is one, else the audio folder.
    std::string recordingFolder;
    std::vector<ListedEffect> effects;
    TapTempo tap;
    wxTimer postedMessages;
    bool showingPosted = false;
    bool exited = false;
    std::unique_ptr<CEnsouDlg> board;

    wxPanel* panel;
    TemplateSizes sizes;
    wxChoice* effectList = nullptr;
    SourceRow source[2]{};
    wxCheckBox* directRecording = nullptr;
    wxStaticBox* tempoGroup = nullptr;
    wxButton* tapButton = nullptr;
    wxTextCtrl* tempoField = nullptr;
    wxButton* playButton = nullptr;
};
