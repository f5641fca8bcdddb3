#include "PlayRun.h"

#include "TempoField.h"
#include "resources/HostStrings.h"

#include <new>

namespace {

constexpr int kRecordFloat = 2;
constexpr int kRecordInt16 = 1;

void Show(const RunFailure& failure, PlayRunUi& ui)
{
    if (failure.isText) {
        if (failure.text.empty())
            ui.ShowMessage(kIdsUnknownError);
        else
            ui.ShowText(failure.text);
    } else if (failure.messageId != 0) {
        ui.ShowMessage(failure.messageId);
    }
}

// The output's failure `id`, with the platform's reason when it gave one.
RunFailure OutputFailure(int id, const std::wstring& reason)
{
    if (reason.empty())
        return RunFailure::Message(id);
    return RunFailure::Text(HostStringWithReason(id, reason));
}

// Steps from the engine's load to the end of the performance; a failing
// step throws and the clean-up follows in PlayRun.
void Perform(const PlayChoices& choices, const HostSettings& settings, float tempo,
             PlayRunServices& services, PlayRunUi& ui)
{
    services.LoadEngine();
    std::string inName[2] = {settings.audioIn1Name, settings.audioIn2Name};
    SourceTable table[2];
    const std::uint32_t flags[2] = {choices.info.input1Flags, choices.info.input2Flags};
    for (int s = 0; s < 2; ++s) {
        if (!choices.fileSource[s])
            continue;
        if (!choices.selectedFile[s])
            throw RunFailure::Message(kIdsNoItemSelected);
        const std::string path = settings.audioFilePath + "/" + *choices.selectedFile[s];
        table[s] = services.LoadWaveSource(s, path, (flags[s] & kSourceStereoFile) != 0);
        inName[s].clear();
    }
    // One device port never feeds both live inputs.
    if (inName[0] == inName[1])
        inName[1].clear();

    EffectParams params{};
    params.table1 = table[0].samples;
    params.table1Frames = table[0].frames;
    params.table1Rate = table[0].rate;
    params.table2 = table[1].samples;
    params.table2Frames = table[1].frames;
    params.table2Rate = table[1].rate;
    params.noSecondLiveInput = inName[1].empty() ? 1 : 0;
    params.samplingRate = 48000;
    params.tempo = tempo;
    params.processingLoad = settings.processingLoad;
    services.PrepareEffect(choices.effect, params);

    services.CreateOutput(IsMmeDeviceName(settings.audioDeviceName));
    if (choices.directRecording) {
        services.CreateRecorder();
        const auto path = ui.AskRecordingPath();
        if (!path)
            throw RunFailure::Message(0);
        // The recorder keeps its failure text; the clean-up shows it.
        if (!services.OpenForRecording(settings.recDataType != 0 ? kRecordFloat : kRecordInt16,
                                       *path,
                                       static_cast<unsigned>(settings.recBufferSize) * 1024u))
            throw RunFailure::Message(0);
    }
    if (const int id = services.OpenOutput(settings.audioBufferSize, settings.audioDeviceName,
                                           inName[0], inName[1], settings.audioOutName);
        id != 0)
        throw OutputFailure(id, services.OutputFailureReason());
    if (const int id = ui.RunPerformance(choices.effect, settings.ensouWinSize,
                                         services.Performance());
        id != 0)
        throw OutputFailure(id, services.OutputFailureReason());
}

} // namespace

bool IsMmeDeviceName(const std::string& deviceName)
{
    return deviceName == LoadHostStringUtf8(kIdsMmeDevice);
}

void PlayRun(const PlayChoices& choices, const HostSettings& settings, PlayRunServices& services,
             PlayRunUi& ui)
{
    const auto tempo = ParseTempoField(choices.tempoText);
    if (!tempo) {
        ui.ShowMessage(kIdsTempoOutOfRange);
        return;
    }
    // Only a failed scan leaves the effect list empty; there is nothing to play.
    if (choices.effect < 0) {
        ui.ShowMessage(kIdsNoItemSelected);
        return;
    }
    ui.MakeBoard(settings.boardRect);
    try {
        Perform(choices, settings, *tempo, services, ui);
    } catch (const RunFailure& failure) {
        Show(failure, ui);
    } catch (const std::bad_alloc&) {
        ui.ShowMessage(kIdsOutOfMemory);
    }
    // The device closes before the recorder and long before the engine
    // stops, so the audio thread never renders into a stopped network.
    services.DeleteOutput();
    if (const auto failure = services.DeleteRecorder())
        Show(*failure, ui);
    services.FreeSources();
    if (const auto failure = services.DestroyEngine())
        Show(*failure, ui);
    ui.DeleteBoard();
}
