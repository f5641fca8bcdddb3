#include "CEnsouWindow.h"

#include "WindowKit.h"
#include "host/playrun/PlayRun.h"

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/image.h>

namespace {

constexpr int kStartTimerId = 1;
constexpr int kStartDelayMs = 300;
constexpr int kLeftButton = 0;
constexpr int kRightButton = 1;

} // namespace

CEnsouWindow::CEnsouWindow(wxWindow* owner, const EnsouScene& scene, int sizeMode,
                           PerformanceTarget& target)
    : scene(scene), target(target), startTimer(this, kStartTimerId)
{
    // The display the main window is on: a performer on a second screen
    // plays there.
    const wxRect screen = DisplayOf(owner);
    // Without a frame the title is not drawn, but the desktop's window list
    // and switcher name the window by it.
    const wxString title = wxString::FromUTF8("演奏画面");
    if (sizeMode == kFullScreen) {
        Create(owner, wxID_ANY, title, screen.GetPosition(), screen.GetSize(),
               wxBORDER_NONE | wxSTAY_ON_TOP);
    } else {
        const bool hasPicture = scene.picture != nullptr && scene.picture->IsOk();
        int w = hasPicture ? scene.picture->GetWidth() : 0;
        int h = hasPicture ? scene.picture->GetHeight() : 0;
        if (sizeMode == kHalfSize) {
            w /= 2;
            h /= 2;
        }
        Create(owner, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxFRAME_TOOL_WINDOW);
        // The client area is the picture's size; the frame adds what the
        // window manager draws around it.
        SetClientSize(w, h);
        const wxSize outer = GetSize();
        Move(screen.x + (screen.width - outer.x) / 2, screen.y + (screen.height - outer.y) / 2);
    }
    // The stage fills the client area and holds the keyboard focus, which a
    // window without a focusable child never gets.
    stage = new wxWindow(this, wxID_ANY, wxPoint(0, 0), GetClientSize(), wxWANTS_CHARS);
    stage->SetBackgroundStyle(wxBG_STYLE_PAINT);
    stage->SetCursor(wxCursor(wxCURSOR_CROSS));
    stage->Bind(wxEVT_PAINT, &CEnsouWindow::OnPaint, this);
    Bind(wxEVT_ACTIVATE, &CEnsouWindow::OnActivate, this);
    Bind(wxEVT_TIMER, &CEnsouWindow::OnTimer, this, kStartTimerId);
    Bind(wxEVT_CHAR_HOOK, &CEnsouWindow::OnKey, this);
    Bind(wxEVT_CLOSE_WINDOW, &CEnsouWindow::OnClose, this);
    stage->Bind(wxEVT_MOTION, &CEnsouWindow::OnMouseMove, this);
    for (const auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN,
                            wxEVT_RIGHT_DCLICK, wxEVT_RIGHT_UP})
        stage->Bind(type, &CEnsouWindow::OnButton, this);
}

int CEnsouWindow::Perform()
{
    // Without a window manager nothing activates the window, so being shown
    // counts as the first activation.
    CallAfter([this] {
        Raise();
        stage->SetFocus();
        ArmStart();
    });
    ShowModal();
    return startFailure;
}

void CEnsouWindow::ArmStart()
{
    if (!running)
        startTimer.StartOnce(kStartDelayMs);
}

void CEnsouWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(stage);
    const wxSize client = stage->GetClientSize();
    IntRect r{0, 0, client.x, client.y};
    PaintEnsouScreen(r, scene, dc);
    // The whole window is painted on every paint, so the rectangle found
    // here is the one the pointer maps over.
    if (scene.prepared)
        pictureRect = r;
}

void CEnsouWindow::OnActivate(wxActivateEvent& event)
{
    event.Skip();
    ArmStart();
}

void CEnsouWindow::OnTimer(wxTimerEvent&)
{
    startTimer.Stop();
    if (running)
        return;
    if (const int id = target.StartOutput(); id != 0) {
        startFailure = id;
        Close();
        return;
    }
    running = true;
}

void CEnsouWindow::OnKey(wxKeyEvent& event)
{
    // A key before the start closes the window without starting the output.
    startTimer.Stop();
    if (event.GetKeyCode() == WXK_ESCAPE && running) {
        // Cleared first, so that no engine call follows the stop.
        running = false;
        target.StopOutput();
        target.StopEffect();
        // The effect's picture is gone with it: a paint before the window
        // closes draws nothing, as for any effect that is not prepared.
        scene.picture = nullptr;
        scene.prepared = false;
    }
    CallAfter([this] { Close(); });
}

void CEnsouWindow::OnClose(wxCloseEvent&)
{
    startTimer.Stop();
    running = false;
    if (IsModal())
        EndModal(0);
}

void CEnsouWindow::OnMouseMove(wxMouseEvent& event)
{
    if (!running)
        return;
    if (const auto p = MapPointer(pictureRect, event.GetX(), event.GetY()))
        target.SetMousePos(p->x, p->y);
}

void CEnsouWindow::OnButton(wxMouseEvent& event)
{
    if (!running)
        return;
    const auto type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK)
        target.SetButtonDown(kLeftButton);
    else if (type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_DCLICK)
        target.SetButtonDown(kRightButton);
    else if (type == wxEVT_LEFT_UP)
        target.SetButtonUp(kLeftButton);
    else if (type == wxEVT_RIGHT_UP)
        target.SetButtonUp(kRightButton);
}
