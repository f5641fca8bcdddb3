/*
 * Owns the pieces of one play run and tears them down again. LoadEngine, LoadWaveSource and
 * PrepareEffect throw their errors as RunFailure, while DeleteRecorder and DestroyEngine return
 * theirs. LoadEngine and CreateRecorder also publish raw pointers in activeEngineClient and
 * activeRecorder, which the tear-down clears. The output must be deleted before the recorder and
 * the engine, because the audio thread reaches both through those pointers.
 */
#include "PlayRunParts.h"

#include "host/core/RenderBlock.h"
#include "host/core/WaveFileReader.h"
#include "resources/HostStrings.h"

#include <utility>

PlayRunParts::PlayRunParts(EntryLookup entry, PictureLoader loadPicture, OutputFactory makeOutput)
    : entry(std::move(entry)), loadPicture(std::move(loadPicture)),
      makeOutput(std::move(makeOutput))
{
}

// The failures that DeleteRecorder and DestroyEngine return are dropped here, since a destructor
// has no caller to hand them to.
PlayRunParts::~PlayRunParts()
{
    // A run always cleans up after itself; this only guards a program that
    // ends in the middle of one.
    DeleteOutput();
    DeleteRecorder();
    DestroyEngine();
}

void PlayRunParts::LoadEngine()
{
    try {
        engine = std::make_unique<dorve::DSPEngineClient>();
        // Published before Load, so after a failed Load the client and this pointer stay set until
        // DestroyEngine.
        activeEngineClient.store(engine.get(), std::memory_order_release);
        engine->Load();
    } catch (const dorve::Exception& e) {
        throw RunFailure::Text(e.text);
    }
}

SourceTable PlayRunParts::LoadWaveSource(int source, const std::string& path, bool stereo)
{
    WaveSource& s = sources[source];
    std::wstring errorText;
    if (!::LoadWaveSource(s, path, stereo, errorText))
        throw RunFailure::Text(errorText);
    // The table borrows the samples: its pointer is valid only while this entry of sources keeps
    // them, so FreeSources must wait until nothing reads the table.
    return {s.samples.get(), s.frames, s.samplingRate};
}

void PlayRunParts::PrepareEffect(int effect, const EffectParams& params)
{
    // Stays set even when the preparation below throws; DestroyEngine resets it.
    currentEffect = entry(effect);
    if (currentEffect == nullptr)
        throw RunFailure::Message(kIdsNoItemSelected);
    try {
        ::PrepareEffect(*currentEffect, params, loadPicture);
    } catch (const Effect_Wrapper::EffectException& e) {
        throw RunFailure::Text(e.text);
    } catch (const HostError& e) {
        throw RunFailure::Message(e.id);
    }
}

void PlayRunParts::CreateOutput(bool waveDevices)
{
    output = makeOutput(waveDevices);
}

void PlayRunParts::CreateRecorder()
{
    recorder = std::make_unique<CCachedWavFileIO>();
    activeRecorder.store(recorder.get(), std::memory_order_release);
}

bool PlayRunParts::OpenForRecording(int sampleKind, const std::string& path, unsigned bufferBytes)
{
    // However small the stored buffer, the writer stays a device block ahead.
    return recorder->OpenForRecording(
        sampleKind, path, CCachedWavFileIO::RingBytes(bufferBytes, sampleKind, kMaxRenderFrames));
}

int PlayRunParts::OpenOutput(int bufferSize, const std::string& deviceName,
                             const std::string& in1Name, const std::string& in2Name,
                             const std::string& outName)
{
    return output->Open(bufferSize, deviceName, in1Name, in2Name, outName);
}

std::wstring PlayRunParts::OutputFailureReason()
{
    return output ? output->FailureReason() : std::wstring();
}

void PlayRunParts::DeleteOutput()
{
    output.reset();
}

std::optional<RunFailure> PlayRunParts::DeleteRecorder()
{
    if (!recorder)
        return std::nullopt;
    recorder->Close();
    // Read after Close, so that an error met while closing can be reported too, and copied before
    // the recorder is deleted.
    const std::wstring text = recorder->ErrorText();
    activeRecorder.store(nullptr, std::memory_order_release);
    recorder.reset();
    if (text.empty())
        return std::nullopt;
    return RunFailure::Text(text);
}

void PlayRunParts::FreeSources()
{
    sources[1] = WaveSource{};
    sources[0] = WaveSource{};
}

std::optional<RunFailure> PlayRunParts::DestroyEngine()
{
    currentEffect = nullptr;
    if (!engine)
        return std::nullopt;
    std::optional<RunFailure> failure;
    try {
        // A failing Release is kept rather than thrown, so the pointer is still cleared and the
        // client still deleted.
        engine->Release();
    } catch (const dorve::Exception& e) {
        failure = RunFailure::Text(e.text);
    }
    activeEngineClient.store(nullptr, std::memory_order_release);
    engine.reset();
    return failure;
}

int PlayRunParts::StartOutput()
{
    return output->Start();
}

int PlayRunParts::StopOutput()
{
    return output->Stop();
}

// Needs an earlier successful lookup by PrepareEffect and no DestroyEngine since, because
// currentEffect must not be null here.
void PlayRunParts::StopEffect()
{
    ::StopEffect(*currentEffect);
}

void PlayRunParts::SetMousePos(float x, float y)
{
    engine->api.SetMousePos(x, y);
}

void PlayRunParts::SetButtonDown(int button)
{
    engine->api.SetButtonDown(button);
}

void PlayRunParts::SetButtonUp(int button)
{
    engine->api.SetButtonUp(button);
}
