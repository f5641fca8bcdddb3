// The program's windows over stand-in services, for the window tests under
// Xvfb: three effects taken from the plug-in's table, a picture with marked
// edges, a driver with ports and wave devices, and a performance that logs
// every call the window makes. The settings the program saves at exit and
// every call are written to files in $PELTAN_FIXTURE_DIR, and so is the
// layout of every window when it is shown (layout.txt, read by
// check_layout.py).
//
// With PELTAN_FIXTURE_BOARD=left,top,right,bottom it shows the performance
// board with that rectangle instead, over the same logging performance, and
// writes the rectangle the board kept when it closed to board.txt.

#include "host/playrun/HostServices.h"
#include "host/ui/CEnsouDlg.h"
#include "host/ui/CMorvashApp.h"
#include "host/ui/WxEffectPicture.h"
#include "platform/PostedMessages.h"
#include "platform/WideText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/eventfilter.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

std::string FixtureDir()
{
    const char* dir = std::getenv("PELTAN_FIXTURE_DIR");
    return dir != nullptr ? dir : "/tmp";
}

// What GTK asks for the control when nothing constrains it (the request
// wxWidgets made is lifted while it is asked): the size under which GTK
// cuts its text or squeezes its parts.
wxSize GtkNaturalSize(const wxWindow* control)
{
    auto* widget = static_cast<GtkWidget*>(control->GetHandle());
    int w = -1;
    int h = -1;
    gtk_widget_get_size_request(widget, &w, &h);
    gtk_widget_set_size_request(widget, -1, -1);
    GtkRequisition natural{};
    gtk_widget_get_preferred_size(widget, nullptr, &natural);
    gtk_widget_set_size_request(widget, w, h);
    return {natural.width, natural.height};
}

class CallLog {
public:
    CallLog() : out(FixtureDir() + "/calls.log", std::ios::app) { }
    void Line(const std::string& text)
    {
        out << text << '\n';
        out.flush();
    }

private:
    std::ofstream out;
};

EffectInfo MakeInfo(const wchar_t* name, const wchar_t* description, std::uint32_t style,
                    std::uint32_t f1, std::uint32_t f2, std::uint32_t e)
{
    EffectInfo info{};
    std::wcsncpy(info.name, name, 31);
    std::wcsncpy(info.picture, L"FIXTURE.JPEG", 99);
    std::wcsncpy(info.description, description, 255);
    info.legendStyle = style;
    info.input1Flags = f1;
    info.input2Flags = f2;
    info.effectFlags = e;
    return info;
}

// 640 x 480: a one-pixel red frame around a blue field, so a screenshot
// shows exactly where the picture's edges landed.
wxImage MakePicture()
{
    wxImage image(640, 480);
    image.SetRGB(wxRect(0, 0, 640, 480), 255, 0, 0);
    image.SetRGB(wxRect(1, 1, 638, 478), 0, 0, 200);
    return image;
}

class FixtureDevices : public AudioDeviceCatalog {
public:
    bool ListDrivers(std::vector<DeviceItem>& drivers) override
    {
        // A driver whose queries fail makes the whole dialog fail.
        if (std::getenv("PELTAN_FIXTURE_DRIVER_FAILS") != nullptr)
            return false;
        drivers.push_back({"JACK", 256});
        return true;
    }
    bool DriverPorts(const std::string&, int, PortNames& ports) override
    {
        ports.inputs = {"system:capture_1", "system:capture_3"};
        ports.outputs = {"system:playback_1"};
        return true;
    }
    PortNames WaveDevices() override { return {{"default", "hw:Loopback"}, {"default"}}; }
};

class FixturePerformance : public PerformanceTarget {
public:
    explicit FixturePerformance(CallLog& log) : log(log) { }
    int StartOutput() override
    {
        log.Line("start");
        // Other threads post what goes wrong while the output runs: a device
        // thread its message (a server that went away), the recorder's
        // writer the file's error text (a full disk). PELTAN_FIXTURE_POST
        // and PELTAN_FIXTURE_POST_TEXT stand for them.
        std::thread([] {
            if (const char* id = std::getenv("PELTAN_FIXTURE_POST"))
                platform::PostMessageId(std::atoi(id));
            if (const char* text = std::getenv("PELTAN_FIXTURE_POST_TEXT"))
                platform::PostMessageText(platform::FromUtf8(text));
        }).join();
        const char* result = std::getenv("PELTAN_FIXTURE_START");
        return result != nullptr ? std::atoi(result) : 0;
    }
    int StopOutput() override
    {
        log.Line("stop");
        return 0;
    }
    void StopEffect() override { log.Line("stopeffect"); }
    void SetMousePos(float x, float y) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "mouse %.6g %.6g", x, y);
        log.Line(text);
    }
    void SetButtonDown(int button) override { log.Line("down " + std::to_string(button)); }
    void SetButtonUp(int button) override { log.Line("up " + std::to_string(button)); }

private:
    CallLog& log;
};

class FixturePlay : public PlayRunServices {
public:
    FixturePlay(CallLog& log, bool& prepared) : log(log), prepared(prepared), performance(log) { }
    void LoadEngine() override { log.Line("LoadEngine"); }
    SourceTable LoadWaveSource(int source, const std::string& path, bool stereo) override
    {
        log.Line("LoadWaveSource " + std::to_string(source + 1) + " " + path + " "
                 + (stereo ? "stereo" : "mono"));
        return SourceTable{&sample, 1, 48000};
    }
    void PrepareEffect(int effect, const EffectParams& params) override
    {
        char text[96];
        std::snprintf(text, sizeof text, "PrepareEffect %d tempo %.1f load %d", effect,
                      static_cast<double>(params.tempo), params.processingLoad);
        log.Line(text);
        prepared = true;
    }
    void CreateOutput(bool waveDevices) override
    {
        log.Line(waveDevices ? "CreateOutput wave" : "CreateOutput driver");
    }
    void CreateRecorder() override { log.Line("CreateRecorder"); }
    bool OpenForRecording(int kind, const std::string& path, unsigned bytes) override
    {
        log.Line("OpenForRecording " + std::to_string(kind) + " " + path + " "
                 + std::to_string(bytes));
        return true;
    }
    int OpenOutput(int bufferSize, const std::string& device, const std::string& in1,
                   const std::string& in2, const std::string& out) override
    {
        log.Line("OpenOutput " + std::to_string(bufferSize) + " [" + device + "] [" + in1 + "] ["
                 + in2 + "] [" + out + "]");
        return 0;
    }
    PerformanceTarget& Performance() override { return performance; }
    void DeleteOutput() override { log.Line("DeleteOutput"); }
    std::optional<RunFailure> DeleteRecorder() override
    {
        log.Line("DeleteRecorder");
        return std::nullopt;
    }
    void FreeSources() override { log.Line("FreeSources"); }
    std::optional<RunFailure> DestroyEngine() override
    {
        log.Line("DestroyEngine");
        prepared = false;
        return std::nullopt;
    }

private:
    CallLog& log;
    bool& prepared;
    FixturePerformance performance;
    float sample = 1.0f;
};

class FixtureServices : public HostServices {
public:
    FixtureServices() : play(log, prepared), picture(MakePicture()) { }

    std::optional<ScreenRect> LoadSettings(HostSettings& settings) override
    {
        settings.audioFilePath = FixtureDir() + "/audio";
        if (const char* device = std::getenv("PELTAN_FIXTURE_DEVICE"))
            settings.audioDeviceName = device;
        return std::nullopt;
    }
    void SaveSettings(const HostSettings& s, const ScreenRect&) override
    {
        std::ofstream out(FixtureDir() + "/saved.txt");
        out << "AudioFile_Path=" << s.audioFilePath << "\nAudioDeviceName=" << s.audioDeviceName
            << "\nAudioIn1Name=" << s.audioIn1Name << "\nAudioIn2Name=" << s.audioIn2Name
            << "\nAudioOutName=" << s.audioOutName << "\nAudioBufferSize=" << s.audioBufferSize
            << "\nRecBufferSize=" << s.recBufferSize << "\nRecDataType=" << s.recDataType
            << "\nProcessingLoad=" << s.processingLoad << "\nEnsouWinSize=" << s.ensouWinSize
            << "\n";
    }
    ScanOutcome ScanEffects(std::vector<ListedEffect>& effects) override
    {
        effects.push_back(
            {"やまびこスクラッチ",
             MakeInfo(L"やまびこスクラッチ",
                      L"　　　　　揺れない|　　　　　　　↑|短いやまびこ←　→長いやまびこ|"
                      L"　　　　　　　↓|　　　　　　揺れる",
                      0xFFFFFF61u, 7, 0, 0)});
        effects.push_back(
            {"ボコーダ", MakeInfo(L"ボコーダ", L"　　素直な音|　　　　↑", 0x00FF0091u, 3, 3, 0)});
        effects.push_back(
            {"voc/リズミカルなディレイ（８ビート系１）",
             MakeInfo(L"リズミカルなディレイ（８ビート系１）",
                      L"左右のクリックでリズムパターンを変更", 0xFFE19B11u, 2, 0, 1)});
        return {};
    }
    void UnloadEffects() override { log.Line("UnloadEffects"); }
    std::optional<RunFailure> TakePostedMessage() override
    {
        if (const int id = platform::TakePostedMessageId())
            return RunFailure::Message(id);
        if (auto text = platform::TakePostedMessageText())
            return RunFailure::Text(std::move(*text));
        return std::nullopt;
    }
    AudioDeviceCatalog& Devices() override { return devices; }
    PlayRunServices& Play() override { return play; }
    const EffectPicture* Picture(int) override { return prepared ? &picture : nullptr; }
    bool Prepared(int) override { return prepared; }

private:
    CallLog log;
    bool prepared = false;
    FixtureDevices devices;
    FixturePlay play;
    WxEffectPicture picture;
};

// One line per control a window shows, in creation order (the order of the
// keyboard's tab): its class, id, label, screen rectangle, natural size,
// the group box it sits in, for a group box the height its label takes, and
// the height of a line of text in its font and in its parent's.
class LayoutDump : public wxEventFilter {
    static constexpr char kSampleText[] = "あA";

public:
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown()) {
            auto* object = event.GetEventObject();
            if (object != nullptr && object->IsKindOf(wxCLASSINFO(wxTopLevelWindow))) {
                auto* window = static_cast<wxTopLevelWindow*>(object);
                // Once the window has its size and its controls their places.
                window->CallAfter([window] { Write(window); });
            }
        }
        return Event_Skip;
    }

private:
    // Kinds are told by IsKindOf: wxDynamicCast casts before it checks,
    // which the undefined-behaviour sanitizer refuses.
    static bool IsControl(const wxWindow* w)
    {
        for (const wxClassInfo* kind :
             {wxCLASSINFO(wxStaticText), wxCLASSINFO(wxStaticBox), wxCLASSINFO(wxStaticBitmap),
              wxCLASSINFO(wxButton), wxCLASSINFO(wxRadioButton), wxCLASSINFO(wxCheckBox),
              wxCLASSINFO(wxChoice), wxCLASSINFO(wxTextCtrl)})
            if (w->IsKindOf(kind))
                return true;
        return false;
    }
    static std::string Rect(const wxRect& r)
    {
        return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + ","
               + std::to_string(r.height);
    }
    static void Controls(const wxWindow* parent, const std::string& box, std::string& lines)
    {
        for (const wxWindow* w : parent->GetChildren()) {
            if (!w->IsShown())
                continue;
            if (!IsControl(w)) {
                Controls(w, box, lines);
                continue;
            }
            const bool isBox = w->IsKindOf(wxCLASSINFO(wxStaticBox));
            const bool labelled = !w->IsKindOf(wxCLASSINFO(wxChoice))
                                  && !w->IsKindOf(wxCLASSINFO(wxTextCtrl));
            int labelHeight = 0;
            if (isBox) {
                int other = 0;
                static_cast<const wxStaticBox*>(w)->GetBordersForSizer(&labelHeight, &other);
            }
            const wxSize natural = GtkNaturalSize(w);
            const int textHeight = w->GetTextExtent(wxString::FromUTF8(kSampleText)).y;
            const int parentTextHeight =
                w->GetParent()->GetTextExtent(wxString::FromUTF8(kSampleText)).y;
            lines += "control\t"
                     + std::string(wxString(w->GetClassInfo()->GetClassName()).utf8_str()) + "\t"
                     + std::to_string(w->GetId()) + "\t"
                     + (labelled ? std::string(w->GetLabel().utf8_str()) : std::string()) + "\t"
                     + Rect(wxRect(w->GetParent()->ClientToScreen(w->GetPosition()), w->GetSize()))
                     + "\t" + std::to_string(natural.x) + "," + std::to_string(natural.y) + "\t"
                     + (box.empty() ? "-" : box) + "\t" + std::to_string(labelHeight) + "\t"
                     + std::to_string(textHeight) + "," + std::to_string(parentTextHeight) + "\n";
            if (isBox)
                Controls(w, std::string(w->GetLabel().utf8_str()), lines);
        }
    }
    static void Write(const wxTopLevelWindow* window)
    {
        std::string lines;
        Controls(window, "", lines);
        // Message boxes and the file dialogs are the toolkit's own.
        if (lines.empty())
            return;
        std::ofstream out(FixtureDir() + "/layout.txt", std::ios::app);
        out << "window\t" << window->GetTitle().utf8_str() << "\t" << Rect(window->GetScreenRect())
            << "\t" << Rect(window->GetClientRect()) << "\n"
            << lines;
    }
};

// The board alone, over the logging performance, on a black field when the
// effect's picture is not loaded.
class BoardApp : public wxApp {
public:
    explicit BoardApp(const ScreenRect& rect) : rect(rect) { }
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        CallLog log;
        FixturePerformance performance(log);
        const wxImage picture = MakePicture();
        const EffectInfo info = MakeInfo(L"ボコーダ", L"", 0, 3, 3, 0);
        CEnsouDlg board(rect);
        const int failure = board.Perform(nullptr, {&info, &picture, true}, performance);
        const ScreenRect& kept = board.BoardRect();
        std::ofstream(FixtureDir() + "/board.txt")
            << failure << " " << kept.left << " " << kept.top << " " << kept.right << " "
            << kept.bottom << "\n";
        return false;
    }

private:
    ScreenRect rect;
};

} // namespace

int main(int argc, char** argv)
{
    if (const char* board = std::getenv("PELTAN_FIXTURE_BOARD")) {
        ScreenRect rect;
        if (std::sscanf(board, "%d,%d,%d,%d", &rect.left, &rect.top, &rect.right, &rect.bottom)
            != 4)
            return 2;
        wxApp::SetInstance(new BoardApp(rect));
        return wxEntry(argc, argv);
    }
    LayoutDump dump;
    wxEvtHandler::AddFilter(&dump);
    const int result = RunPeltan(argc, argv, [] { return std::make_unique<FixtureServices>(); });
    wxEvtHandler::RemoveFilter(&dump);
    return result;
}
