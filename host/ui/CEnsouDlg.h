#pragma once
// The performance board: a second, dialog-based performance screen,
// titled "演奏盤". A play run makes one with the board rectangle of the
// settings before the engine loads and deletes it after the engine is
// destroyed, without ever showing it: until Perform, it is an object with
// no window.
//
// Shown, it moves itself to its rectangle unless that is empty (brought
// onto a display if it would be off every one), starts the output at once,
// paints the effect over its whole client area (again when it is resized),
// maps the pointer over all of it, stops the output and the effect at Esc
// and closes, and keeps its window rectangle in its own copy of the board
// rectangle when it closes; the settings never take that copy back.

#include "PaintEnsouScreen.h"
#include "host/core/HostSettings.h"

#include <wx/dialog.h>

class PerformanceTarget;

class CEnsouDlg : public wxDialog {
public:
    explicit CEnsouDlg(const ScreenRect& boardRect);
    // Shows the board until it closes; the message id of a failed start, or 0.
    int Perform(wxWindow* owner, const EnsouScene& scene, PerformanceTarget& target);
    const ScreenRect& BoardRect() const { return boardRect; }

private:
    void Start();
    void OnPaint(wxPaintEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnButton(wxMouseEvent& event);

    ScreenRect boardRect;
    EnsouScene scene;
    PerformanceTarget* target = nullptr;
    wxWindow* stage = nullptr;
    bool running = false;
    int startFailure = 0;
};
