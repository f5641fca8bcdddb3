/*
 * Lets the user choose an audio device, its buffer size and its ports. The constructor builds the
 * controls, Gather fills the device list, and FillPortLists sets the buffer edit and the port
 * lists for the selected device, again whenever that changes. The items of deviceList and the
 * entries of devices keep the same order, so one index serves both, and the wave devices are
 * recognised by being last. The lists are preselected from saved, and after construction only OnOk
 * changes chosen.
 */
#include "AudioDeviceDlg.h"

#include "ControlIds.h"
#include "NumberField.h"
#include "WindowKit.h"
#include "resources/HostStrings.h"

#include <wx/choice.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// Zero has to pass for a driver: an unavailable one shows the stored size as it is, which may be
// the store's default of 0.
constexpr int kSmallestBuffer = 0;
constexpr int kLargestBuffer = 10000;
// The wave devices cycle through eight blocks of at least one frame. A
// saved size below that (the store's default is 0) would make the wave
// devices refuse to start, so the edit offers blocks of 256 frames instead,
// and OK takes no smaller size for them.
constexpr int kSmallestWaveBuffer = 8;
constexpr int kFirstWaveBuffer = 2048;

// Gives the size to show: 0 or 7 becomes 2048, eight blocks of 256 frames, while 8 stays 8, one
// frame in each block.
int WaveBufferShown(int saved)
{
    return saved < kSmallestWaveBuffer ? kFirstWaveBuffer : saved;
}

// Selects the first item that begins with `saved`, ignoring case, else the
// first item.
void SelectByPrefix(wxChoice* list, const std::string& saved)
{
    // An empty saved name is a prefix of any item, so it selects the first one. When several items
    // match, the earliest wins.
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

// Empty when nothing is selected, as in a port list without items.
std::string SelectedText(const wxChoice* list)
{
    const int i = list->GetSelection();
    return i == wxNOT_FOUND ? std::string() : ToUtf8(list->GetString(static_cast<unsigned>(i)));
}

} // namespace

AudioDeviceDlg::AudioDeviceDlg(wxWindow* parent, AudioDeviceCatalog& catalog,
                               const AudioHardware& saved)
    : catalog(catalog), saved(saved), chosen(saved), sizes(this)
{
    Create(parent, wxID_ANY, wxString::FromUTF8("オーディオハードウェアの設定"));
    SetUpDialog(this);
    const int gap = DialogUnitsX(this, 4);
    const auto list = [this](wxWindow* parent, int id) {
        return sizes.Add(new wxChoice(parent, id), 141, 12);
    };

    auto* device = new wxGridBagSizer(gap, gap);
    device->Add(AddLabel(this, sizes, {wxID_ANY, "デバイス名:", 51, 11}), {0, 0}, {1, 1},
                wxALIGN_CENTER_VERTICAL);
    deviceList = sizes.Add(new wxChoice(this, ids::kDeviceList), 162, 12);
    device->Add(deviceList, {0, 1}, {1, 2}, wxEXPAND);
    device->Add(AddLabel(this, sizes, {wxID_ANY, "バッファサイズ:", 52, 11}), {1, 0}, {1, 1},
                wxALIGN_CENTER_VERTICAL);
    bufferEdit = sizes.Add(new wxTextCtrl(this, ids::kBufferSize, wxEmptyString), 68, 14);
    device->Add(bufferEdit, {1, 1}, {1, 1}, wxALIGN_CENTER_VERTICAL);
    device->Add(AddLabel(this, sizes, {wxID_ANY, "サンプル", 43, 11}), {1, 2}, {1, 1},
                wxALIGN_CENTER_VERTICAL);
    // Column 2 takes the spare width, so the device list, which spans columns 1 and 2, widens
    // while the buffer edit keeps its size.
    device->AddGrowableCol(2);

    wxStaticBoxSizer* group = AddGroupBox(this, {wxID_ANY, "入出力ポートの設定", 226, 63});
    // The port labels and lists are children of this box, not of the dialog, as wxStaticBoxSizer
    // expects of what lies inside it.
    wxStaticBox* box = group->GetStaticBox();
    auto* ports = new wxFlexGridSizer(2, gap, gap);
    ports->AddGrowableCol(1);
    ports->Add(AddLabel(box, sizes, {wxID_ANY, "オーディオ入力1:", 61, 11}), 0,
               wxALIGN_CENTER_VERTICAL);
    in1List = list(box, ids::kInput1Port);
    ports->Add(in1List, 0, wxEXPAND);
    ports->Add(AddLabel(box, sizes, {wxID_ANY, "オーディオ入力2:", 62, 11}), 0,
               wxALIGN_CENTER_VERTICAL);
    in2List = list(box, ids::kInput2Port);
    ports->Add(in2List, 0, wxEXPAND);
    ports->Add(AddLabel(box, sizes, {wxID_ANY, "オーディオ出力:", 58, 11}), 0,
               wxALIGN_CENTER_VERTICAL);
    outList = list(box, ids::kOutputPort);
    ports->Add(outList, 0, wxEXPAND);
    group->Add(ports, 1, wxEXPAND | wxALL, DialogUnitsX(this, 6));

    auto* all = new wxBoxSizer(wxVERTICAL);
    const int border = DialogUnitsX(this, 7);
    all->Add(device, 0, wxEXPAND | wxALL, border);
    all->Add(group, 1, wxEXPAND | wxLEFT | wxRIGHT, border);
    all->Add(ButtonRow(this, sizes, {wxID_OK, "OK", 50, 14}, {wxID_CANCEL, "キャンセル", 50, 14}),
             0, wxEXPAND | wxALL, border);
    SetSizer(all);
    sizes.Fit();
    Bind(wxEVT_CHOICE, &AudioDeviceDlg::OnDeviceChanged, this, ids::kDeviceList);
    Bind(wxEVT_BUTTON, &AudioDeviceDlg::OnOk, this, wxID_OK);
}

bool AudioDeviceDlg::Gather()
{
    if (!catalog.ListDrivers(devices))
        return false;
    // A driver that cannot be used now stays in the list only as the stored
    // choice, marked, so that OK keeps it rather than choosing another.
    std::erase_if(devices, [this](const DeviceItem& device) {
        return !device.available && device.name != saved.deviceName;
    });
    // Added after the filter, so the wave devices are last and present even when no driver is
    // left; FillPortLists and OnOk rely on that place.
    devices.push_back({LoadHostStringUtf8(kIdsMmeDevice), 0});
    for (const DeviceItem& device : devices) {
        deviceList->Append(device.available
                               ? FromUtf8(device.name)
                               : wxString(FormatHostString(
                                   kIdsDeviceUnavailable, {FromUtf8(device.name).ToStdWstring()})));
    }
    // Must come before FillPortLists, which works from the selection.
    SelectByPrefix(deviceList, saved.deviceName);
    const bool filled = FillPortLists();
    CentreOnParent();
    return filled;
}

// Returns false only when a driver's ports cannot be read, and by then the port lists are already
// emptied. Without a selected device it leaves them empty and returns true.
bool AudioDeviceDlg::FillPortLists()
{
    in1List->Clear();
    in2List->Clear();
    outList->Clear();
    const int place = deviceList->GetSelection();
    if (place == wxNOT_FOUND)
        return true;
    PortNames ports;
    // With two drivers, devices has three entries and the wave devices are at place 2: 2 + 1 == 3.
    if (static_cast<std::size_t>(place) + 1 == devices.size()) {
        bufferEdit->SetValue(wxString::Format("%d", WaveBufferShown(saved.bufferSize)));
        bufferEdit->Enable();
        bufferEdit->SelectAll();
        bufferEdit->ShowPosition(bufferEdit->GetLastPosition());
        ports = catalog.WaveDevices();
    } else if (const DeviceItem& driver = devices[static_cast<std::size_t>(place)];
               driver.available) {
        bufferEdit->SetValue(wxString::Format("%d", driver.number));
        bufferEdit->Disable();
        if (!catalog.DriverPorts(driver.name, place, ports))
            return false;
    } else {
        // Its ports cannot be asked for: the stored ones stand.
        bufferEdit->SetValue(wxString::Format("%d", saved.bufferSize));
        bufferEdit->Disable();
        // Both input lists offer the same inputs, so a name stored for both is added once and an
        // empty one not at all: "A" and "A" give one item.
        for (const std::string* name : {&saved.in1Name, &saved.in2Name}) {
            if (!name->empty()
                && std::find(ports.inputs.begin(), ports.inputs.end(), *name) == ports.inputs.end())
                ports.inputs.push_back(*name);
        }
        if (!saved.outName.empty())
            ports.outputs.push_back(saved.outName);
    }
    Fill(in1List, ports.inputs);
    Fill(in2List, ports.inputs);
    Fill(outList, ports.outputs);
    SelectByPrefix(in1List, saved.in1Name);
    SelectByPrefix(in2List, saved.in2Name);
    SelectByPrefix(outList, saved.outName);
    // The lists are as wide as their longest name.
    sizes.Fit();
    return true;
}

void AudioDeviceDlg::OnDeviceChanged(wxCommandEvent&)
{
    // The caller then still finds the saved values in chosen, since OnOk has not run.
    if (!FillPortLists())
        EndModal(kFailed);
}

void AudioDeviceDlg::OnOk(wxCommandEvent&)
{
    // The edit counts also when disabled, so a driver's preferred size is stored.
    const int place = deviceList->GetSelection();
    // Without a selection, place is -1 and the sum is 0, which cannot equal the size once Gather
    // has added the wave devices.
    const bool waveDevices = static_cast<std::size_t>(place) + 1 == devices.size();
    int bufferSize = 0;
    // A refused number leaves the dialog open and chosen unchanged.
    if (!ReadNumberField(this, bufferEdit, waveDevices ? kSmallestWaveBuffer : kSmallestBuffer,
                         kLargestBuffer, bufferSize))
        return;
    // Taken from devices rather than from the list, whose text is marked for an unavailable
    // driver.
    chosen.deviceName = place == wxNOT_FOUND ? std::string()
                                             : devices[static_cast<std::size_t>(place)].name;
    chosen.in1Name = SelectedText(in1List);
    chosen.in2Name = SelectedText(in2List);
    chosen.outName = SelectedText(outList);
    chosen.bufferSize = bufferSize;
    EndModal(wxID_OK);
}
