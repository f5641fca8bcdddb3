/*
 * Builds the main window and carries the user's choices from its controls into a performance. The
 * constructor lays out the menu and the controls; Start then loads the settings, scans the effects
 * and fills the lists, so it has to run before the window is of use. Pressing play copies the
 * controls into a PlayChoices and calls PlayRun, which reaches back through the PlayRunUi methods
 * for messages, a recording path, the board and the performance window. The settings dialogs write
 * into one shared settings object, which Exit saves. Closing the window and a fatal scan both go
 * through Exit, which does its work once.
 */
#include "CMorvashDlg.h"

#include "AudioDeviceDlg.h"
#include "CAboutDlg.h"
#include "CEnsouDlg.h"
#include "CEnsouWindow.h"
#include "CWavoutPropDlg.h"
#include "ChoiceDialog.h"
#include "ControlIds.h"
#include "ProgramIcon.h"
#include "WindowKit.h"
#include "WxEffectPicture.h"
#include "host/playrun/TempoField.h"
#include "host/ui/logic/WaveFileList.h"
#include "resources/HostStrings.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <chrono>
#include <thread>

namespace {

// The effect list and the play button use the fixed face at a size that
// fits their 22-pixel items: 16 pixels at the desktop's standard 96 dots an
// inch, given in points so that it grows with the desktop's font scale as
// the dialog font does.
constexpr int kLargeFacePoints = 12;
constexpr int kPostedMessagesTimer = 1;
// A message posted by another thread is picked up at the next tick, so it waits about 100 ms at
// most unless an earlier box is still open.
constexpr int kPostedMessagesPollMs = 100;

void ShowFailure(wxWindow* parent, const RunFailure& message)
{
    if (message.isText)
        ShowHostText(parent, wxString(message.text.c_str()));
    else
        ShowHostMessage(parent, message.messageId);
}

} // namespace

// Members are initialised in the order the class declares them, and sizes is built from panel, so
// panel has to stay declared before it. The style leaves out the resize border and the minimise
// and maximise boxes, so the window keeps the size its layout gives it.
CMorvashDlg::CMorvashDlg(HostServices& services)
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("ペルタン"), wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      services(services), tap(TapClockMs()), postedMessages(this, kPostedMessagesTimer),
      panel(new wxPanel(this)), sizes(panel)
{
    CreateMenu();
    CreateControls();
    // The char hook sees a key before the control with the focus does, so OnKey has to Skip each
    // key it does not use or the controls would never receive it.
    Bind(wxEVT_CHAR_HOOK, &CMorvashDlg::OnKey, this);
    Bind(wxEVT_TIMER, &CMorvashDlg::OnPostedMessages, this, kPostedMessagesTimer);
    Bind(wxEVT_CLOSE_WINDOW, &CMorvashDlg::OnClose, this);
}

// The board's unique_ptr needs the full CEnsouDlg type to delete it, and the header only declares
// that class.
CMorvashDlg::~CMorvashDlg() = default;

void CMorvashDlg::CreateMenu()
{
    auto* settingsMenu = new wxMenu;
    settingsMenu->Append(ids::MenuItem(ids::kHardwareSettings),
                         wxString::FromUTF8("ハードウェアの設定..."));
    settingsMenu->Append(ids::MenuItem(ids::kAudioFolder),
                         wxString::FromUTF8("オーディオファイル格納フォルダ..."));
    settingsMenu->Append(ids::MenuItem(ids::kDirectRecordingSettings),
                         wxString::FromUTF8("ダイレクト録音..."));
    settingsMenu->Append(ids::MenuItem(ids::kProcessingLoad),
                         wxString::FromUTF8("処理負荷の選択..."));
    settingsMenu->Append(ids::MenuItem(ids::kPerformanceScreen),
                         wxString::FromUTF8("演奏画面の設定..."));
    // GTK gives a window no menu of its own to append the About item to, so
    // it goes where a GTK program keeps it, in the window's menu: after the
    // settings, behind a separator, when its text is not empty.
    if (const wxString about(LoadHostString(kIdsAboutMenuItem)); !about.empty()) {
        settingsMenu->AppendSeparator();
        settingsMenu->Append(ids::kAbout, about);
    }
    auto* bar = new wxMenuBar;
    bar->Append(settingsMenu, wxString::FromUTF8("設定"));
    SetMenuBar(bar);
    Bind(wxEVT_MENU, &CMorvashDlg::OnHardwareSettings, this, ids::MenuItem(ids::kHardwareSettings));
    Bind(wxEVT_MENU, &CMorvashDlg::OnAudioFolder, this, ids::MenuItem(ids::kAudioFolder));
    Bind(wxEVT_MENU, &CMorvashDlg::OnDirectRecording, this,
         ids::MenuItem(ids::kDirectRecordingSettings));
    Bind(wxEVT_MENU, &CMorvashDlg::OnProcessingLoad, this, ids::MenuItem(ids::kProcessingLoad));
    Bind(wxEVT_MENU, &CMorvashDlg::OnPerformanceScreen, this,
         ids::MenuItem(ids::kPerformanceScreen));
    Bind(wxEVT_MENU, &CMorvashDlg::OnAbout, this, ids::kAbout);
}

void CMorvashDlg::CreateControls()
{
    // Set before the children are made, since wxWidgets hands a parent's own font down when a
    // child is created.
    panel->SetFont(DialogFont());
    const auto u = [](const char* s) { return wxString::FromUTF8(s); };
    const int border = DialogUnitsX(panel, 7);

    auto* effectRow = new wxBoxSizer(wxHORIZONTAL);
    effectRow->Add(AddLabel(panel, sizes, {wxID_ANY, "エフェクトの種類:", 57, 12}), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, DialogUnitsX(panel, 1));
    effectList = sizes.Add(new wxChoice(panel, ids::kEffectList), 219, 12);
    effectRow->Add(effectList, 1, wxALIGN_CENTER_VERTICAL);

    // The two sources side by side; under them the tempo on the left and
    // direct recording on the right.
    auto* middle = new wxFlexGridSizer(2, DialogUnitsY(panel, 6), DialogUnitsX(panel, 5));
    middle->AddGrowableCol(0, 1);
    middle->AddGrowableCol(1, 1);
    const int groupIds[2] = {ids::kSource1Group, ids::kSource2Group};
    const int deviceIds[2] = {ids::kSource1Device, ids::kSource2Device};
    const int fileIds[2] = {ids::kSource1File, ids::kSource2File};
    const int listIds[2] = {ids::kSource1Files, ids::kSource2Files};
    const char* groupCaptions[2] = {"オーディオソース1", "オーディオソース2"};
    for (int s = 0; s < 2; ++s) {
        SourceRow& row = source[s];
        wxStaticBoxSizer* group = AddGroupBox(panel, {groupIds[s], groupCaptions[s], 136, 73});
        row.group = group->GetStaticBox();
        // wxRB_GROUP opens a new group at this button. The file button made next joins it, and the
        // second source's device button starts another, so the two sources are switched
        // independently.
        row.device = sizes.Add(new wxRadioButton(row.group, deviceIds[s],
                                                 u("オーディオデバイスから"), wxDefaultPosition,
                                                 wxDefaultSize, wxRB_GROUP),
                               90, 14);
        row.file = sizes.Add(new wxRadioButton(row.group, fileIds[s], u("ファイルから")), 98, 16);
        row.files = sizes.Add(new wxChoice(row.group, listIds[s]), 115, 12);
        row.files->Disable();
        StackInGroup(group, {row.device, row.file}, 10);
        group->Add(row.files, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, DialogUnitsX(panel, 5));
        middle->Add(group, 1, wxEXPAND);
        // Command events travel up from the control to the frame, so the handler is bound here by
        // id and needs no binding on the button itself.
        Bind(wxEVT_RADIOBUTTON, &CMorvashDlg::OnSourceButton, this, deviceIds[s]);
        Bind(wxEVT_RADIOBUTTON, &CMorvashDlg::OnSourceButton, this, fileIds[s]);
    }

    // Made before the tempo's group, which the keyboard reaches after it.
    directRecording = sizes.Add(
        new wxCheckBox(panel, ids::kDirectRecording, u("ファイルへのダイレクト録音")), 92, 13);
    wxStaticBoxSizer* tempo = AddGroupBox(panel, {ids::kTempoGroup, "BPMの指定", 82, 42});
    tempoGroup = tempo->GetStaticBox();
    tapButton = sizes.Add(new wxButton(tempoGroup, ids::kTap, "TAP"), 24, 26);
    tempoField = sizes.Add(new wxTextCtrl(tempoGroup, ids::kTempo, wxEmptyString, wxDefaultPosition,
                                          wxDefaultSize, wxTE_RIGHT),
                           36, 14);
    auto* tempoRow = new wxBoxSizer(wxHORIZONTAL);
    tempoRow->Add(tapButton, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, DialogUnitsX(panel, 5));
    tempoRow->Add(tempoField, 0, wxALIGN_CENTER_VERTICAL);
    tempo->Add(tempoRow, 0, wxALL, DialogUnitsX(panel, 4));
    // The grid fills row by row in the order of these Add calls, whatever the order of creation,
    // so the tempo lands at the left of the second row and the check box at the right.
    middle->Add(tempo, 0);
    middle->Add(directRecording, 0, wxTOP, DialogUnitsY(panel, 15));

    playButton = sizes.Add(new wxButton(panel, ids::kPlay, u("演奏する")), 277, 37);

    const wxFont large(wxFontInfo(kLargeFacePoints).FaceName(kFixedFace));
    effectList->SetFont(large);
    playButton->SetFont(large);

    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(effectRow, 0, wxEXPAND | wxALL, border);
    all->Add(middle, 0, wxEXPAND | wxLEFT | wxRIGHT, border);
    all->Add(playButton, 1, wxEXPAND | wxALL, border);
    panel->SetSizer(all);
    auto* frame = new wxBoxSizer(wxVERTICAL);
    frame->Add(panel, 1, wxEXPAND);
    SetSizer(frame);
    sizes.Fit();

    Bind(
        wxEVT_CHOICE, [this](wxCommandEvent&) { UpdateEffectControls(); }, ids::kEffectList);
    Bind(wxEVT_BUTTON, &CMorvashDlg::OnTap, this, ids::kTap);
    Bind(wxEVT_BUTTON, &CMorvashDlg::OnPlay, this, ids::kPlay);
}

// The order matters: the settings come first because the wave lists read the audio folder from
// them and the hardware dialog depends on the stored device name, and the effects must be listed
// before their flags can be applied.
bool CMorvashDlg::Start()
{
    SetIcons(ProgramIcons());
    const auto stored = services.LoadSettings(settings);

    const HostServices::ScanOutcome scan = services.ScanEffects(effects);
    // Shown before the fatal test, so the user reads the messages whether the program goes on or
    // ends.
    for (const RunFailure& message : scan.messages)
        ShowFailure(this, message);
    // The caller destroys the window after a false result, and Destroy sends no close event, so
    // OnClose would not run the exit work.
    if (scan.fatal) {
        Exit();
        return false;
    }
    // Names are appended in the order of the vector, so a selection in the list is directly an
    // index into effects. UpdateEffectControls and OnPlay depend on that; sorting the list alone
    // would pair names with the wrong effects.
    for (std::size_t i = 0; i < effects.size(); ++i)
        effectList->Append(FromUtf8(effects[i].displayName));
    if (!effects.empty())
        effectList->SetSelection(0);
    // SetSelection sends no choice event, so the controls have to be updated by hand.
    UpdateEffectControls();

    FillWaveLists();
    // Placed once its lists have their items, which may widen it.
    if (stored)
        MoveOntoScreen(this, stored->left, stored->top);
    source[0].device->SetValue(true);
    source[1].device->SetValue(true);
    // An empty name means that no audio device is stored, so the user is asked before the window
    // appears. Cancelling leaves the name empty and the start goes on.
    if (settings.audioDeviceName.empty())
        RunHardwareDialog();
    tempoField->SetValue(FormatTempo(TapTempo::kStartTempo));
    postedMessages.Start(kPostedMessagesPollMs);
    Show();
    // Showing applies the first effect's flags again; a source whose kind is
    // left open keeps its device button on.
    UpdateEffectControls();
    return true;
}

// Both sources get the same entries with the first one selected, so a refill drops the user's
// earlier choice of file. In an empty folder nothing is selected, and OnPlay then leaves the file
// name at its default.
void CMorvashDlg::FillWaveLists()
{
    const auto entries = ListWaveEntries(settings.audioFilePath);
    for (SourceRow& row : source) {
        row.files->Clear();
        for (const std::string& entry : entries)
            row.files->Append(FromUtf8(entry));
        if (!entries.empty())
            row.files->SetSelection(0);
    }
    sizes.Fit();
}

// Reads the four source buttons, has ApplyEffectFlags work out the new state from them and the
// selected effect's flags, and writes the result back. With no effect selected the controls stay
// as they are.
void CMorvashDlg::UpdateEffectControls()
{
    const int selected = effectList->GetSelection();
    if (selected == wxNOT_FOUND || static_cast<std::size_t>(selected) >= effects.size())
        return;
    const EffectInfo& info = effects[static_cast<std::size_t>(selected)].info;
    const SourceButtons current[2] = {{source[0].device->GetValue(), source[0].file->GetValue()},
                                      {source[1].device->GetValue(), source[1].file->GetValue()}};
    const EffectControls c = ApplyEffectFlags(info.input1Flags, info.input2Flags, info.effectFlags,
                                              current);
    for (int s = 0; s < 2; ++s) {
        const SourceControls& sc = c.source[s];
        SourceRow& row = source[s];
        // A pair is moved by turning the wanted button on, which releases the other. If the rules
        // ask for file while device is on, file is set and device goes off. If they return neither
        // button, as {false, false} against {true, false}, the device field differs and file is
        // false, so device is set again and nothing visible changes.
        if (sc.buttons.device != current[s].device || sc.buttons.file != current[s].file)
            (sc.buttons.file ? row.file : row.device)->SetValue(true);
        // Disabling the box disables its children as well; the three calls below set each child's
        // own state within it.
        row.group->Enable(sc.groupEnabled);
        row.device->Enable(sc.deviceEnabled);
        row.file->Enable(sc.fileEnabled);
        row.files->Enable(sc.fileListEnabled);
    }
    tempoField->Enable(c.tempoEnabled);
    tempoGroup->Enable(c.tempoEnabled);
    tapButton->Enable(c.tempoEnabled);
}

void CMorvashDlg::OnPostedMessages(wxTimerEvent&)
{
    // Shown over whichever window is in front, the performance window too;
    // the thread that posted never waits for it. The box's own loop runs
    // this timer again, so a second message waits for the first box.
    if (showingPosted)
        return;
    showingPosted = true;
    // Messages that arrive while a box is open are taken by this loop once the box closes, without
    // waiting for another tick. If no window of the program is active, the main window becomes the
    // parent.
    while (const auto message = services.TakePostedMessage())
        ShowFailure(wxGetActiveWindow() != nullptr ? wxGetActiveWindow() : this, *message);
    showingPosted = false;
}

// The id gives both the source and the kind. kSource2File, for example, makes s 1 and enables that
// source's list, kSource2Device disables the same list, and the other source is left alone.
void CMorvashDlg::OnSourceButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    const int s = id == ids::kSource1Device || id == ids::kSource1File ? 0 : 1;
    source[s].files->Enable(id == ids::kSource1File || id == ids::kSource2File);
}

void CMorvashDlg::OnTap(wxCommandEvent&)
{
    // The result goes only into the text field. OnPlay reads the tempo from there, so a tapped and
    // a typed tempo take the same way.
    tempoField->SetValue(FormatTempo(tap.Tap(TapClockMs())));
}

// Collects the state of the controls into a separate object before PlayRun starts. The tempo is
// handed over as typed and is not parsed here; with no effect selected, the effect and its info
// keep their defaults.
void CMorvashDlg::OnPlay(wxCommandEvent&)
{
    PlayChoices choices;
    choices.tempoText = tempoField->GetValue().ToStdWstring();
    const int selected = effectList->GetSelection();
    if (selected != wxNOT_FOUND && static_cast<std::size_t>(selected) < effects.size()) {
        choices.effect = selected;
        choices.info = effects[static_cast<std::size_t>(selected)].info;
    }
    for (int s = 0; s < 2; ++s) {
        choices.fileSource[s] = source[s].file->GetValue();
        // The selected name is passed on even when the source is set to its device; fileSource
        // tells which of the two was chosen.
        if (const int item = source[s].files->GetSelection(); item != wxNOT_FOUND)
            choices.selectedFile[s] = ToUtf8(
                source[s].files->GetString(static_cast<unsigned>(item)));
    }
    choices.directRecording = directRecording->GetValue();
    PlayRun(choices, settings, services.Play(), *this);
}

// The dialog works on a copy of the five hardware settings. If gathering the devices fails, the
// dialog is not shown at all; that case and a kFailed result both end in the message with the
// settings untouched.
void CMorvashDlg::RunHardwareDialog()
{
    const AudioHardware saved{settings.audioDeviceName, settings.audioIn1Name,
                              settings.audioIn2Name, settings.audioOutName,
                              settings.audioBufferSize};
    AudioDeviceDlg dialog(this, services.Devices(), saved);
    if (!dialog.Gather() || dialog.ShowModal() == AudioDeviceDlg::kFailed) {
        ShowMessage(kIdsDeviceInfoFailed);
        return;
    }
    // Copied back whatever the result: unchanged unless OK was pressed.
    const AudioHardware& chosen = dialog.Chosen();
    settings.audioDeviceName = chosen.deviceName;
    settings.audioIn1Name = chosen.in1Name;
    settings.audioIn2Name = chosen.in2Name;
    settings.audioOutName = chosen.outName;
    settings.audioBufferSize = chosen.bufferSize;
}

void CMorvashDlg::OnHardwareSettings(wxCommandEvent&)
{
    RunHardwareDialog();
}

void CMorvashDlg::OnAudioFolder(wxCommandEvent&)
{
    wxDirDialog chooser(this, wxString::FromUTF8("オーディオファイル格納フォルダ"),
                        FromUtf8(settings.audioFilePath), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    FitToScreen(chooser);
    if (chooser.ShowModal() != wxID_OK)
        return;
    settings.audioFilePath = ToUtf8(chooser.GetPath());
    // The lists still show the old folder's files at this point. The new folder also becomes the
    // starting place for the recording dialog until a recording path has been chosen.
    FillWaveLists();
}

void CMorvashDlg::OnDirectRecording(wxCommandEvent&)
{
    CWavoutPropDlg dialog(this, settings.recDataType, settings.recBufferSize);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The dialog ends with wxID_OK only after its number field has been accepted, so the buffer
    // size needs no further test here.
    settings.recDataType = dialog.Format();
    settings.recBufferSize = dialog.BufferKBytes();
}

void CMorvashDlg::OnProcessingLoad(wxCommandEvent&)
{
    CProcessingLoadDlg dialog(this, settings.processingLoad);
    if (dialog.ShowModal() == wxID_OK)
        settings.processingLoad = dialog.Value();
}

void CMorvashDlg::OnPerformanceScreen(wxCommandEvent&)
{
    CEnsouPropDlg dialog(this, settings.ensouWinSize);
    if (dialog.ShowModal() == wxID_OK)
        settings.ensouWinSize = dialog.Value();
}

void CMorvashDlg::OnAbout(wxCommandEvent&)
{
    CAboutDlg(this).ShowModal();
}

void CMorvashDlg::OnKey(wxKeyEvent& event)
{
    // GTK hands the keys pressed in an open menu of the menu bar to the
    // window first; they are the menu's: Esc closes it, Enter chooses.
    if (PopupHoldsKeys()) {
        event.Skip();
        return;
    }
    // As in a dialog, Esc and Enter end the program; Enter on a button
    // presses that button instead.
    const int key = event.GetKeyCode();
    const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    // IsKindOf, not wxDynamicCast: the macro casts before it checks, which
    // the undefined-behaviour sanitizer stops at.
    const wxWindow* focus = FindFocus();
    const bool onButton = focus != nullptr && focus->IsKindOf(wxCLASSINFO(wxButton));
    // Close sends the close event, so the keys take the same way out as the close box. Enter in
    // the tempo field ends the program too, as that is no wxButton; with the play button focused,
    // Enter falls through to Skip and presses it.
    if (key == WXK_ESCAPE || (enter && !onButton)) {
        Close();
        return;
    }
    event.Skip();
}

void CMorvashDlg::OnClose(wxCloseEvent&)
{
    // Exit reads the window's position, so it has to come before Destroy.
    Exit();
    Destroy();
}

void CMorvashDlg::Exit()
{
    // A fatal scan runs this from Start and closing runs it from OnClose; the flag keeps a second
    // call from saving and unloading again.
    if (exited)
        return;
    exited = true;
    // A device closed a moment ago may still be draining.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Stopped before the effects are unloaded, so no tick takes a message after that.
    postedMessages.Stop();
    // wxRect's right and bottom are the last pixels inside the window, so 1 is added to store the
    // edges just past it: left 100 and width 400 give GetRight() 499 and a stored right of 500.
    const wxRect r = GetScreenRect();
    services.SaveSettings(settings, {r.GetLeft(), r.GetTop(), r.GetRight() + 1, r.GetBottom() + 1});
    services.UnloadEffects();
}

void CMorvashDlg::ShowMessage(int id)
{
    ShowHostMessage(this, id);
}

void CMorvashDlg::ShowText(const std::wstring& text)
{
    ShowHostText(this, wxString(text.c_str()));
}

// An empty result means the user cancelled. The folder is remembered in the window and not in the
// settings, so the next start of the program begins at the audio folder again.
std::optional<std::string> CMorvashDlg::AskRecordingPath()
{
    const std::string& folder = recordingFolder.empty() ? settings.audioFilePath : recordingFolder;
    wxFileDialog dialog(this, FromUtf8(LoadHostStringUtf8(kIdsRecordingFileTitle)),
                        FromUtf8(folder), wxEmptyString, wxString::FromUTF8("録音ﾌｧｲﾙ(wav)|*.wav"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    FitToScreen(dialog);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    wxString path = dialog.GetPath();
    // The file's own folder: a full path typed as the name leaves the
    // dialog's folder elsewhere.
    recordingFolder = ToUtf8(wxFileName(path).GetPath());
    // The extension is added only when the name itself has no dot. "/rec/take1" becomes
    // "/rec/take1.wav" and so does a name under "/rec.d/", because only the part after the last
    // slash is searched; "/rec/take.1" and "/rec/TAKE.WAV" stay as they are.
    if (!path.Lower().EndsWith(".wav") && !path.AfterLast('/').Contains('.'))
        path += ".wav";
    return ToUtf8(path);
}

// Precondition: effect is a valid index into effects. The scene holds pointers into that list and
// into the picture, so neither may change before Perform returns.
int CMorvashDlg::RunPerformance(int effect, int sizeMode, PerformanceTarget& target)
{
    const auto i = static_cast<std::size_t>(effect);
    // The program's pictures are loaded as wx images; any other kind is
    // drawn as a missing picture.
    const auto* picture = dynamic_cast<const WxEffectPicture*>(services.Picture(effect));
    const EnsouScene scene{&effects[i].info, picture != nullptr ? &picture->Image() : nullptr,
                           services.Prepared(effect)};
    CEnsouWindow window(this, scene, sizeMode, target);
    // Perform blocks until the performance window closes, and the main window stays hidden for
    // that time. It is shown again before the performance window's object goes out of scope.
    Hide();
    const int startFailure = window.Perform();
    Show();
    Raise();
    return startFailure;
}

void CMorvashDlg::MakeBoard(const ScreenRect& boardRect)
{
    // The new board is constructed before the assignment deletes an older one, so for a moment
    // both can exist.
    board = std::make_unique<CEnsouDlg>(boardRect);
}

void CMorvashDlg::DeleteBoard()
{
    board.reset();
}
