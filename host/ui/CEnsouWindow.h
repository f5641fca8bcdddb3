#pragma once
// The performance window: shows the effect's picture and legend, starts the
// audio output 300 ms after it is activated, turns the pointer over the
// picture into the engine's mouse position and the buttons into presses,
// and ends the performance at a key: Esc fades the sound out and stops the
// effect first, any other key only closes the window. Runs on the
// user-interface thread; the engine calls store single words that the
// audio thread reads, so nothing here waits on the audio thread except the
// output's fade-out on Esc.

#include "PaintEnsouScreen.h"
#include "host/ui/logic/EnsouGeometry.h"

#include <wx/dialog.h>
#include <wx/timer.h>

class PerformanceTarget;

class CEnsouWindow : public wxDialog {
public:
    static constexpr int kFullScreen = 0;
    static constexpr int kHalfSize = 2;

    CEnsouWindow(wxWindow* owner, const EnsouScene& scene, int sizeMode, PerformanceTarget& target);
    // Runs until the window closes; the message id of a failed start, or 0.
    int Perform();

    bool Running() const { return running; }
    const IntRect& PictureRectangle() const { return pictureRect; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnButton(wxMouseEvent& event);
    void ArmStart();

    EnsouScene scene;
    PerformanceTarget& target;
    wxWindow* stage = nullptr;
    wxTimer startTimer;
    IntRect pictureRect{0, 0, 3, 3};
    bool running = false;
    int startFailure = 0;
};
