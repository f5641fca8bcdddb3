#pragma once
// A settings dialog that picks one of three values with radio buttons in a
// group box: the processing load and the performance-screen size.

#include "WindowKit.h"

#include <wx/dialog.h>

class wxRadioButton;

struct ChoiceDialogTemplate {
    const char* title;
    DialogItem group;
    int indent; // of the buttons in the group box, dialog units
    DialogItem choices[3];
    DialogItem ok;
    DialogItem cancel;
};

class ChoiceDialog : public wxDialog {
public:
    // `value` 0 turns on the first button, 1 the second, any other the third.
    ChoiceDialog(wxWindow* parent, const ChoiceDialogTemplate& layout, int value);
    // 0, 1 or 2: the button that is on.
    int Value() const;

private:
    wxRadioButton* buttons[3];
};

class CProcessingLoadDlg : public ChoiceDialog {
public:
    CProcessingLoadDlg(wxWindow* parent, int load);
};

class CEnsouPropDlg : public ChoiceDialog {
public:
    CEnsouPropDlg(wxWindow* parent, int sizeMode);
};
