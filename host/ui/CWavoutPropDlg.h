#pragma once
// Direct-recording settings: the sample format of recordings and the size
// of the recorder's buffer in kilobytes (1 to 2048).

#include <wx/dialog.h>

class wxRadioButton;
class wxTextCtrl;

class CWavoutPropDlg : public wxDialog {
public:
    // `format`: 0 16-bit integers, 1 32-bit floats.
    CWavoutPropDlg(wxWindow* parent, int format, int bufferKBytes);
    int Format() const { return format; }
    int BufferKBytes() const { return bufferKBytes; }

private:
    void OnOk(wxCommandEvent& event);

    wxRadioButton* floatButton;
    wxTextCtrl* bufferEdit;
    int format;
    int bufferKBytes;
};
