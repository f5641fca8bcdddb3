#pragma once
// A number typed into a settings dialog, checked against its range when the
// dialog is confirmed.

class wxTextCtrl;
class wxWindow;

// True with the value when the field holds a whole number in lowest..highest;
// otherwise the range message is shown, the field gets the focus and the
// dialog stays open.
bool ReadNumberField(wxWindow* dialog, wxTextCtrl* field, int lowest, int highest, int& value);
