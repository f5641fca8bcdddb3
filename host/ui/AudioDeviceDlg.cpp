#include "AudioDeviceDlg.h"

#include "ControlIds.h"
#include "NumberField.h"
#include "WindowKit.h"
#include "resources/HostStrings.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

namespace {

constexpr int kSmallestBuffer = 0;
constexpr int kLargestBuffer = 10000;
// The wave devices cycle through eight blocks of at least one frame. A
// saved size below that (the store's default is 0) would make the wave
// devices refuse to start, so the edit offers blocks of 256 frames instead.
constexpr int kSmallestWaveBuffer = 8;
constexpr int kFirstWaveBuffer = 2048;

int WaveBufferShown(int saved)
{
    return saved < kSmallestWaveBuffer ? kFirstWaveBuffer : saved;
}

wxChoice* AddList(wxWindow* dialog, int id, int x, int y, int w)
{
    const wxRect r = DialogRect(dialog, x, y, w, 12);
    return new wxChoice(dialog, id, r.GetPosition(), wxSize(r.GetWidth(), -1));
}

// Selects the first item that begins with `saved`, ignoring case, else the
// first item.
void SelectByPrefix(wxChoice* list, const std::string& saved)
{
    const wxString prefix = FromUtf8(saved).Lower();
    for (unsigned i = 0; i < list->GetCount(); ++i) {
        if (list->GetString(i).Lower().StartsWith(prefix)) {
            list->SetSelection(static_cast<int>(i));
            return;
        }
    }
    if (list->GetCount() > 0)
        list->SetSelection(0);
}

void Fill(wxChoice* list, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        list->Append(FromUtf8(name));
}

std::string SelectedText(const wxChoice* list)
{
    const int i = list->GetSelection();
    return i == wxNOT_FOUND ? std::string() : ToUtf8(list->GetString(static_cast<unsigned>(i)));
}

} // namespace

AudioDeviceDlg::AudioDeviceDlg(wxWindow* parent, AudioDeviceCatalog& catalog,
                               const AudioHardware& saved)
    : catalog(catalog), saved(saved), chosen(saved)
{
    Create(parent, wxID_ANY, wxString::FromUTF8("オーディオハードウェアの設定"));
    SetUpDialog(this, 240, 147);
    AddLabel(this, {wxID_ANY, "デバイス名:", 15, 9, 51, 11});
    deviceList = AddList(this, ids::kDeviceList, 71, 7, 162);
    AddLabel(this, {wxID_ANY, "バッファサイズ:", 15, 27, 52, 11});
    const wxRect editRect = DialogRect(this, 71, 24, 68, 14);
    bufferEdit = new wxTextCtrl(this, ids::kBufferSize, wxEmptyString, editRect.GetPosition(),
                                editRect.GetSize());
    AddLabel(this, {wxID_ANY, "サンプル", 143, 28, 43, 11});
    AddLabel(this, {wxID_ANY, "入出力ポートの設定", 7, 48, 226, 63}, true);
    AddLabel(this, {wxID_ANY, "オーディオ入力1:", 17, 61, 61, 11});
    in1List = AddList(this, ids::kInput1Port, 82, 59, 141);
    AddLabel(this, {wxID_ANY, "オーディオ入力2:", 17, 77, 62, 11});
    in2List = AddList(this, ids::kInput2Port, 82, 76, 141);
    AddLabel(this, {wxID_ANY, "オーディオ出力:", 17, 95, 58, 11});
    outList = AddList(this, ids::kOutputPort, 82, 93, 141);
    AddButton(this, {wxID_OK, "OK", 126, 124, 50, 14});
    AddButton(this, {wxID_CANCEL, "キャンセル", 183, 124, 50, 14});
    Bind(wxEVT_CHOICE, &AudioDeviceDlg::OnDeviceChanged, this, ids::kDeviceList);
    Bind(wxEVT_BUTTON, &AudioDeviceDlg::OnOk, this, wxID_OK);
    CentreOnParent();
}

bool AudioDeviceDlg::Gather()
{
    if (!catalog.ListDrivers(devices))
        return false;
    devices.push_back({LoadHostStringUtf8(kIdsMmeDevice), 0});
    for (const DeviceItem& device : devices)
        deviceList->Append(FromUtf8(device.name));
    SelectByPrefix(deviceList, saved.deviceName);
    return FillPortLists();
}

bool AudioDeviceDlg::FillPortLists()
{
    in1List->Clear();
    in2List->Clear();
    outList->Clear();
    const int place = deviceList->GetSelection();
    if (place == wxNOT_FOUND)
        return true;
    PortNames ports;
    if (static_cast<std::size_t>(place) + 1 == devices.size()) {
        bufferEdit->SetValue(wxString::Format("%d", WaveBufferShown(saved.bufferSize)));
        bufferEdit->Enable();
        bufferEdit->SelectAll();
        bufferEdit->ShowPosition(bufferEdit->GetLastPosition());
        ports = catalog.WaveDevices();
    } else {
        const DeviceItem& driver = devices[static_cast<std::size_t>(place)];
        bufferEdit->SetValue(wxString::Format("%d", driver.number));
        bufferEdit->Disable();
        if (!catalog.DriverPorts(driver.name, place, ports))
            return false;
    }
    Fill(in1List, ports.inputs);
    Fill(in2List, ports.inputs);
    Fill(outList, ports.outputs);
    SelectByPrefix(in1List, saved.in1Name);
    SelectByPrefix(in2List, saved.in2Name);
    SelectByPrefix(outList, saved.outName);
    return true;
}

void AudioDeviceDlg::OnDeviceChanged(wxCommandEvent&)
{
    if (!FillPortLists())
        EndModal(kFailed);
}

void AudioDeviceDlg::OnOk(wxCommandEvent&)
{
    // The edit counts also when disabled, so a driver's preferred size is stored.
    int bufferSize = 0;
    if (!ReadNumberField(this, bufferEdit, kSmallestBuffer, kLargestBuffer, bufferSize))
        return;
    chosen.deviceName = SelectedText(deviceList);
    chosen.in1Name = SelectedText(in1List);
    chosen.in2Name = SelectedText(in2List);
    chosen.outName = SelectedText(outList);
    chosen.bufferSize = bufferSize;
    EndModal(wxID_OK);
}
