#pragma once
// Small helpers every window of the program uses: controls sized from their
// templates and laid out by sizers, the program's fonts, and the host's
// messages.

#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "host/ui/logic/ScreenPlacement.h"

#include <initializer_list>
#include <string>
#include <vector>

class wxButton;
class wxDialog;
class wxSizer;
class wxStaticBoxSizer;
class wxStaticText;
class wxWindow;

// The Japanese faces the windows are designed for, as installed here:
// "ＭＳ Ｐゴシック" is IPAPGothic and "ＭＳ ゴシック" IPAGothic (metric-compatible).
inline constexpr char kProportionalFace[] = "IPAPGothic";
inline constexpr char kFixedFace[] = "IPAGothic";

// The dialogs' font: the proportional face at 9 points.
wxFont DialogFont();

// One control of a dialog template: id, caption and size in dialog units.
// Where it goes is its sizer's business: GTK's controls are taller than
// the template's dialog units allow, so the template's positions would
// make them overlap.
struct DialogItem {
    int id;
    const char* caption;
    int w, h;
};

// `n` horizontal or vertical dialog units of `window` in pixels.
int DialogUnitsX(const wxWindow* window, int n);
int DialogUnitsY(const wxWindow* window, int n);

// Every control keeps at least the size its template gives it in dialog
// units, and grows to the size GTK asks for it where that is more (in
// width up to twice the template's): its text at the font in use with the
// theme's padding, its longest list item, the theme's least height.
class TemplateSizes {
public:
    // `dialog` holds the sizer, and its font gives the dialog units.
    explicit TemplateSizes(wxWindow* dialog) : dialog(dialog) { }

    template <typename Control>
    Control* Add(Control* control, int w, int h)
    {
        entries.push_back({control, w, h});
        return control;
    }
    // Sets the controls' minimum sizes and fits the window to its sizer;
    // again whenever list items change.
    void Fit();

private:
    struct Entry {
        wxWindow* control;
        int w, h;
    };
    wxWindow* dialog;
    std::vector<Entry> entries;
};

// The dialog font on a dialog just created, before its controls.
void SetUpDialog(wxWindow* dialog);
// A push button from its template item; wxID_OK becomes the default button.
wxButton* AddButton(wxWindow* parent, TemplateSizes& sizes, const DialogItem& item);
// A label as high as its text, to line up with the middle of its field.
wxStaticText* AddLabel(wxWindow* parent, TemplateSizes& sizes, const DialogItem& item);
// A group box whose controls are created as its children.
wxStaticBoxSizer* AddGroupBox(wxWindow* parent, const DialogItem& item);
// `controls` one under the other in `group`, `indent` dialog units in from
// its left edge.
void StackInGroup(wxStaticBoxSizer* group, std::initializer_list<wxWindow*> controls, int indent);
// OK and cancel at the dialog's right, in this order.
wxSizer* ButtonRow(wxWindow* dialog, TemplateSizes& sizes, const DialogItem& ok,
                   const DialogItem& cancel);

// The work areas of the desktop's displays, the primary one first.
std::vector<IntRect> DisplayAreas();
// The whole area of the display `window` is on (the primary one when it is
// on none).
wxRect DisplayOf(const wxWindow* window);
// Moves `window` to the stored top-left corner, brought onto a display where
// the window would be off every one there (ScreenPlacement.h).
void MoveOntoScreen(wxWindow* window, int left, int top);

// Brings a dialog of the toolkit's own (a file dialog), which takes the
// size GTK kept for it or the one its contents ask for whatever the screen,
// down to the work area of the display its owner is on; GTK then places it
// there.
void FitToScreen(wxDialog& dialog);

// Whether a pop-up (an open menu, a drop-down list's items) holds the
// keyboard, so that the keys pressed are its own.
bool PopupHoldsKeys();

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
