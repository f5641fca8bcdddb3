#pragma once
// Small helpers every window of the program uses: controls placed in
// dialog units, the program's fonts, and the host's messages.

#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "ScreenPlacement.h"

#include <string>
#include <vector>

class wxWindow;

// The Japanese faces the windows are designed for, as installed here:
// "ＭＳ Ｐゴシック" is IPAPGothic and "ＭＳ ゴシック" IPAGothic (metric-compatible).
inline constexpr char kProportionalFace[] = "IPAPGothic";
inline constexpr char kFixedFace[] = "IPAGothic";

// The dialogs' font: the proportional face at 9 points.
wxFont DialogFont();

// One control of a dialog template: id, caption and place in dialog units.
struct DialogItem {
    int id;
    const char* caption;
    int x, y, w, h;
};

// The rectangle (x, y, w, h) in dialog units of `parent`, in pixels.
wxRect DialogRect(wxWindow* parent, int x, int y, int w, int h);
inline wxRect DialogRect(wxWindow* parent, const DialogItem& item)
{
    return DialogRect(parent, item.x, item.y, item.w, item.h);
}

// Sets the dialog font on a dialog just created, and its client size in
// dialog units.
void SetUpDialog(wxWindow* dialog, int width, int height);

// A push button from its template item; wxID_OK becomes the default button.
void AddButton(wxWindow* dialog, const DialogItem& item);
// A static text or group box (a group box when `box`).
void AddLabel(wxWindow* dialog, const DialogItem& item, bool box = false);

// The work areas of the desktop's displays, the primary one first.
std::vector<IntRect> DisplayAreas();
// The whole area of the display `window` is on (the primary one when it is
// on none).
wxRect DisplayOf(const wxWindow* window);
// Moves `window` to the stored top-left corner, brought onto a display where
// the window would be off every one there (ScreenPlacement.h).
void MoveOntoScreen(wxWindow* window, int left, int top);

inline wxString FromUtf8(const std::string& s)
{
    return wxString::FromUTF8(s.c_str());
}
inline std::string ToUtf8(const wxString& s)
{
    return std::string(s.utf8_str());
}

// Shows the host's message `id` with an OK button, owned by `parent`, and
// writes it to standard error as "PELTAN: text".
void ShowHostMessage(wxWindow* parent, int id);
void ShowHostText(wxWindow* parent, const wxString& text);
