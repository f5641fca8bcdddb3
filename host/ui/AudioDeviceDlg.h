#pragma once
// The audio hardware: the device (a driver that runs at 48000 Hz, or the
// wave devices, always last), the buffer size for the wave devices and the
// ports of the two live inputs and of the output. A stored driver that
// cannot be used now (its server is not running) is listed, marked, with
// the stored ports, so that OK keeps the stored choice. Drivers are opened
// only while the dialog gathers their data; none stays open after it.

#include <wx/dialog.h>

#include <string>
#include <vector>

#include "WindowKit.h"
#include "host/playrun/HostServices.h"

class wxChoice;
class wxTextCtrl;

struct AudioHardware {
    std::string deviceName;
    std::string in1Name;
    std::string in2Name;
    std::string outName;
    int bufferSize = 0;
};

class AudioDeviceDlg : public wxDialog {
public:
    // The dialog ended because a device's data could not be gathered.
    static constexpr int kFailed = wxID_HIGHEST + 1;

    AudioDeviceDlg(wxWindow* parent, AudioDeviceCatalog& catalog, const AudioHardware& saved);
    // Lists the devices and the selected device's ports; false when that
    // fails (the dialog must not be shown then).
    bool Gather();
    const AudioHardware& Chosen() const { return chosen; }

private:
    bool FillPortLists();
    void OnDeviceChanged(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    AudioDeviceCatalog& catalog;
    AudioHardware saved;
    AudioHardware chosen;
    std::vector<DeviceItem> devices;
    TemplateSizes sizes;
    wxChoice* deviceList;
    wxTextCtrl* bufferEdit;
    wxChoice* in1List;
    wxChoice* in2List;
    wxChoice* outList;
};
