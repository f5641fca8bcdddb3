/*
 * Runs a performance in a modal dialog. Perform creates the window, queues Start and blocks in
 * ShowModal; once Start has started the output, pointer and button events go on to the target. The
 * running flag gates those calls: it is set only after a successful start and cleared before the
 * output is stopped or the dialog ends. Esc stops the output and the effect and queues a close,
 * and OnClose stores the rectangle and ends the modal loop.
 */
#include "CEnsouDlg.h"

#include "WindowKit.h"
#include "host/playrun/PlayRun.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>

namespace {

constexpr int kBoardDialogId = 129;
// Without a rectangle of its own the board opens at the effect pictures'
// size.
constexpr int kFirstWidth = 640;
constexpr int kFirstHeight = 480;
constexpr int kLeftButton = 0;
constexpr int kRightButton = 1;

} // namespace

CEnsouDlg::CEnsouDlg(const ScreenRect& boardRect) : boardRect(boardRect)
{
}

// Call it once for each object, as the window is created here. The target is held by pointer and
// must live until this returns.
int CEnsouDlg::Perform(wxWindow* owner, const EnsouScene& shown, PerformanceTarget& output)
{
    scene = shown;
    target = &output;
    Create(owner, kBoardDialogId, wxString::FromUTF8("演奏盤"), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    // The stage takes the pointer and holds the keyboard focus, which a
    // dialog without a focusable child never gets.
    stage = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    stage->SetBackgroundStyle(wxBG_STYLE_PAINT);
    stage->SetCursor(wxCursor(wxCURSOR_CROSS));
    auto* fill = new wxBoxSizer(wxVERTICAL);
    fill->Add(stage, 1, wxEXPAND);
    SetSizer(fill);
    const bool empty = boardRect.right <= boardRect.left || boardRect.bottom <= boardRect.top;
    if (empty) {
        SetClientSize(kFirstWidth, kFirstHeight);
        CentreOnScreen();
    } else {
        SetSize(boardRect.right - boardRect.left, boardRect.bottom - boardRect.top);
        MoveOntoScreen(this, boardRect.left, boardRect.top);
    }
    stage->Bind(wxEVT_PAINT, &CEnsouDlg::OnPaint, this);
    // Refresh marks the whole stage for painting, since a resize alone may repaint just the newly
    // exposed part.
    stage->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        stage->Refresh();
        event.Skip();
    });
    Bind(wxEVT_CHAR_HOOK, &CEnsouDlg::OnKey, this);
    Bind(wxEVT_CLOSE_WINDOW, &CEnsouDlg::OnClose, this);
    stage->Bind(wxEVT_MOTION, &CEnsouDlg::OnMouseMove, this);
    for (const auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN,
                            wxEVT_RIGHT_DCLICK, wxEVT_RIGHT_UP})
        stage->Bind(type, &CEnsouDlg::OnButton, this);
    // Queued so that Start runs inside the loop of ShowModal, where a failed start can end the
    // dialog through Close.
    CallAfter(&CEnsouDlg::Start);
    ShowModal();
    return startFailure;
}

void CEnsouDlg::Start()
{
    Raise();
    stage->SetFocus();
    if (const int id = target->StartOutput(); id != 0) {
        startFailure = id;
        Close();
        return;
    }
    running = true;
}

void CEnsouDlg::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(stage);
    const wxSize client = stage->GetClientSize();
    IntRect r{0, 0, client.x, client.y};
    PaintEnsouScreen(r, scene, dc);
}

void CEnsouDlg::OnKey(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    if (running) {
        // Cleared first, so that no engine call follows the stop.
        running = false;
        target->StopOutput();
        target->StopEffect();
        // A paint that comes before the queued close must not use the picture of the stopped
        // effect.
        scene.picture = nullptr;
        scene.prepared = false;
    }
    CallAfter([this] { Close(); });
}

void CEnsouDlg::OnClose(wxCloseEvent&)
{
    running = false;
    const wxRect r = GetScreenRect();
    // The right and bottom of a wxRect are inclusive: left 100 and width 640 give GetRight 739, so
    // adding 1 stores 740, and 740 - 100 is the width again.
    boardRect = {r.GetLeft(), r.GetTop(), r.GetRight() + 1, r.GetBottom() + 1};
    if (IsModal())
        EndModal(0);
}

void CEnsouDlg::OnMouseMove(wxMouseEvent& event)
{
    if (!running)
        return;
    const wxSize client = stage->GetClientSize();
    if (const auto p = MapPointer({0, 0, client.x, client.y}, event.GetX(), event.GetY()))
        target->SetMousePos(p->x, p->y);
}

void CEnsouDlg::OnButton(wxMouseEvent& event)
{
    if (!running)
        return;
    const auto type = event.GetEventType();
    // The second press of a double click arrives as DCLICK instead of DOWN; without this case that
    // press would be lost while its release was still sent.
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK)
        target->SetButtonDown(kLeftButton);
    else if (type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_DCLICK)
        target->SetButtonDown(kRightButton);
    else if (type == wxEVT_LEFT_UP)
        target->SetButtonUp(kLeftButton);
    else if (type == wxEVT_RIGHT_UP)
        target->SetButtonUp(kRightButton);
}
