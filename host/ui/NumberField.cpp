/*
 * Parses the field's trimmed text as a range-checked integer; on failure it shows the allowed
 * range and leaves value as it was.
 */
#include "NumberField.h"

#include <wx/msgdlg.h>
#include <wx/textctrl.h>

bool ReadNumberField(wxWindow* dialog, wxTextCtrl* field, int lowest, int highest, int& value)
{
    long number = 0;
    if (field->GetValue().Trim().Trim(false).ToLong(&number) && number >= lowest
        && number <= highest) {
        // The range test bounds number by two ints, so the cast loses nothing.
        value = static_cast<int>(number);
        return true;
    }
    wxMessageBox(wxString::Format(wxString::FromUTF8("%d から %d までの整数を入力してください。"),
                                  lowest, highest),
                 "PELTAN", wxOK | wxICON_EXCLAMATION, dialog);
    field->SetFocus();
    field->SelectAll();
    return false;
}
