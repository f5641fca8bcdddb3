/*
 * Plays an effect offline and measures what comes out. Sources are built first, as sound tables or
 * as functions of plane and frame, and go into a job. An EffectSession loads the engine client,
 * prepares the plug-in from the job and then advances block by block, feeding mouse events and
 * live input. Render drives such a session to the job's end and gathers both channels with their
 * peak and RMS, which DifferenceFrom can compare and WriteStereoWav can save.
 */
#include "EffectRender.h"

#include "host/core/WaveFileReader.h"
#include "platform/WideText.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace {

// Scales the table so that its largest magnitude becomes 1, with one factor for all planes, which
// keeps the balance between left and right. A peak of -0.25 gives 0.0625 squared and a scale of 4;
// a silent table keeps scale 1 and avoids a division by zero.
void Normalise(std::vector<float>& table)
{
    float peakSquared = 0.0f;
    for (const float x : table)
        peakSquared = std::max(peakSquared, x * x);
    const float scale = peakSquared > 0.0f ? 1.0f / std::sqrt(peakSquared) : 1.0f;
    for (float& x : table)
        x *= scale;
}

// Null for live and absent sources. The pointer refers to the source's own vector, so the source
// must outlive its use.
const float* TableOf(const Source& source)
{
    return source.kind == Source::Kind::File ? source.table.data() : nullptr;
}

} // namespace

Source NoSource()
{
    return {};
}

Source LiveSource(std::function<float(int, long)> signal)
{
    Source source;
    source.kind = Source::Kind::Live;
    source.live = std::move(signal);
    return source;
}

Source FileSource(int frames, int rateHz, int planes, const std::function<float(int, long)>& signal)
{
    Source source;
    source.kind = Source::Kind::File;
    source.frames = frames;
    source.rateHz = rateHz;
    // Planes lie one after the other: with 100 frames, frame 5 of plane 1 is at index 105.
    source.table.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(planes));
    for (int p = 0; p < planes; ++p)
        for (int f = 0; f < frames; ++f)
            source.table[static_cast<std::size_t>(p) * static_cast<std::size_t>(frames)
                         + static_cast<std::size_t>(f)] = signal(p, f);
    Normalise(source.table);
    return source;
}

Source SourceForFlags(std::uint32_t flags, std::function<float(int, long)> live, int frames,
                      int rateHz, const std::function<float(int, long)>& table)
{
    if (flags == 0)
        return NoSource();
    // Live wins when an input allows both live and file sources; `table` then goes unused.
    if ((flags & kSourceLive) != 0)
        return LiveSource(std::move(live));
    return FileSource(frames, rateHz, (flags & kSourceStereoFile) != 0 ? 2 : 1, table);
}

Source WavSource(const std::string& path, bool stereo)
{
    WaveSource wave;
    std::wstring errorText;
    if (!LoadWaveSource(wave, path, stereo, errorText))
        throw std::runtime_error(platform::ToUtf8(errorText));
    Source source;
    source.kind = Source::Kind::File;
    source.frames = wave.frames;
    source.rateHz = wave.samplingRate;
    // Copies the samples, as `wave` and its buffer end with this function.
    source.table.assign(wave.samples.get(), wave.samples.get()
                                                + static_cast<std::size_t>(wave.frames)
                                                      * static_cast<std::size_t>(wave.channels));
    return source;
}

std::function<float(int, long)> Sine(double hz, int rateHz)
{
    // The phase advance per frame in radians: 12000 Hz at 48000 Hz gives pi / 2, a quarter turn.
    const double step = 2.0 * std::numbers::pi * hz / rateHz;
    return [step](int, long frame) {
        return static_cast<float>(0.5 * std::sin(step * static_cast<double>(frame)));
    };
}

std::function<float(int, long)> Noise(unsigned seed)
{
    // Hashes seed, plane and frame instead of keeping a generator state, so a sample has the same
    // value in whatever order or block size it is asked for.
    return [seed](int plane, long frame) {
        std::uint32_t h = seed * 2654435761u ^ static_cast<std::uint32_t>(plane) * 40503u
                          ^ static_cast<std::uint32_t>(frame) * 2246822519u;
        h ^= h >> 15;
        h *= 2246822519u;
        h ^= h >> 13;
        h *= 3266489917u;
        h ^= h >> 16;
        // Maps the 32-bit range to -1..1: 0 gives -1 and 2^31 gives 0.
        return static_cast<float>(h) / 2147483648.0f - 1.0f;
    };
}

std::function<float(int, long)> Silence()
{
    return [](int, long) { return 0.0f; };
}

std::function<float(int, long)> DecayingResponse()
{
    return [noise = Noise(7)](int plane, long frame) {
        return noise(plane, frame) * std::exp(-static_cast<float>(frame) / 800.0f);
    };
}

EffectSession::EffectSession(PluginLibrary& p, RenderJob j)
    : plugin(p), job(std::move(j)), output(2 * kRenderBlock, 0.0f)
{
    // Must come before Prepare: loading empties the engine, which would discard the network
    // Prepare builds.
    client.Load();
    EffectParams params{};
    // The tables are passed by pointer into the member `job`, not the moved-from parameter, so
    // they live as long as the session.
    params.table1 = TableOf(job.source1);
    params.table1Frames = job.source1.frames;
    params.table1Rate = job.source1.rateHz;
    params.table2 = TableOf(job.source2);
    params.table2Frames = job.source2.frames;
    params.table2Rate = job.source2.rateHz;
    params.noSecondLiveInput = job.noSecondLiveInput;
    params.samplingRate = job.rateHz;
    params.tempo = job.tempo;
    params.processingLoad = job.load;
    prepareResult = plugin.Prepare(job.effect, &params);
    if (prepareResult < 0)
        error = plugin.LastErrorText();

    // Two input planes for each live input the host opens, input 1 first.
    if (job.source1.kind == Source::Kind::Live)
        livePlanes.insert(livePlanes.end(), 2, &job.source1);
    if (job.source2.kind == Source::Kind::Live && job.noSecondLiveInput == 0)
        livePlanes.insert(livePlanes.end(), 2, &job.source2);
    // At least one plane is kept, so DoSample gets a real buffer even when no source is live.
    input.assign(std::max<std::size_t>(livePlanes.size(), 1) * kRenderBlock, 0.0f);
    // RenderBlock walks the events with one index and needs them in frame order. The sort may swap
    // events of the same frame, so a Move that must precede a Down needs an earlier frame.
    std::sort(job.mouse.begin(), job.mouse.end(),
              [](const MouseEvent& a, const MouseEvent& b) { return a.frame < b.frame; });
}

EffectSession::~EffectSession()
{
    // Runs after a refused Prepare too, since the constructor completes in that case.
    plugin.Stop();
}

void EffectSession::RenderBlock(int frames)
{
    frames = std::clamp(frames, 0, kRenderBlock);
    // Events take effect at block starts: with full blocks, one at frame 255 is applied before the
    // first block and one at 256 before the second. `nextEvent` persists between calls, so an
    // event is sent once.
    for (; nextEvent < job.mouse.size() && job.mouse[nextEvent].frame < position + frames;
         ++nextEvent) {
        const MouseEvent& e = job.mouse[nextEvent];
        if (e.type == MouseEvent::Type::Move)
            client.api.SetMousePos(e.x, e.y);
        else if (e.type == MouseEvent::Type::Down)
            client.api.SetButtonDown(e.button);
        else
            client.api.SetButtonUp(e.button);
    }
    // The engine reads and writes planes of `frames` floats each.
    const std::size_t stride = static_cast<std::size_t>(frames);
    // The planes are packed by this block's length, so a short block of 128 frames starts its
    // second plane at index 128, not 256. plane % 2 picks left or right within a source's pair.
    for (std::size_t plane = 0; plane < livePlanes.size(); ++plane)
        for (int f = 0; f < frames; ++f)
            input[plane * stride + static_cast<std::size_t>(f)] = livePlanes[plane]->live(
                static_cast<int>(plane % 2), position + f);
    client.api.DoSample(input.data(), output.data(), frames);
    // BlockRight() finds the right channel by this length, so both block pointers describe the
    // latest block and must be read before the next call.
    blockFrames = frames;
    position += frames;
}

RenderResult Render(PluginLibrary& plugin, const RenderJob& job)
{
    RenderResult result;
    // The session works on its own copy of the job; leaving this function by any path stops the
    // plug-in.
    EffectSession session(plugin, job);
    result.prepareResult = session.PrepareResult();
    result.error = session.Error();
    if (result.prepareResult < 0)
        return result;
    double sumSquares = 0.0;
    std::size_t finite = 0;
    for (long done = 0; done < job.frames; done += kRenderBlock) {
        // The last block may be short: 48000 frames are 187 blocks of 256 and one of 128.
        const int n = static_cast<int>(std::min<long>(kRenderBlock, job.frames - done));
        session.RenderBlock(n);
        for (const float* channel : {session.BlockLeft(), session.BlockRight()}) {
            for (int i = 0; i < n; ++i) {
                const float x = channel[i];
                // NaN and infinity are counted and kept out of peak and RMS, which they would
                // spoil, but they still go into the channels below.
                if (!std::isfinite(x)) {
                    ++result.nonFinite;
                    continue;
                }
                result.peak = std::max(result.peak, std::fabs(x));
                sumSquares += static_cast<double>(x) * x;
                ++finite;
            }
        }
        result.left.insert(result.left.end(), session.BlockLeft(), session.BlockLeft() + n);
        result.right.insert(result.right.end(), session.BlockRight(), session.BlockRight() + n);
    }
    // `finite` counts samples of both channels, so this is one RMS over left and right together; 0
    // when there are none.
    result.rms = finite > 0 ? std::sqrt(sumSquares / static_cast<double>(finite)) : 0.0;
    return result;
}

// `from` must not be negative, and each render's channels must be equally long, as Render makes
// them. A start at or past the shorter end gives 0.
float DifferenceFrom(const RenderResult& a, const RenderResult& b, long from)
{
    float difference = 0.0f;
    const std::size_t end = std::min(a.left.size(), b.left.size());
    for (std::size_t i = static_cast<std::size_t>(from); i < end; ++i)
        difference = std::max(
            {difference, std::fabs(a.left[i] - b.left[i]), std::fabs(a.right[i] - b.right[i])});
    return difference;
}

bool WriteStereoWav(const std::string& path, const std::vector<float>& left,
                    const std::vector<float>& right)
{
    SF_INFO info{};
    info.samplerate = kRenderRateHz;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    // The shorter channel sets the length; the rest of the longer one is left out.
    const std::size_t frames = std::min(left.size(), right.size());
    std::vector<float> interleaved(2 * frames);
    for (std::size_t f = 0; f < frames; ++f) {
        interleaved[2 * f] = left[f];
        interleaved[2 * f + 1] = right[f];
    }
    const sf_count_t written = sf_writef_float(file, interleaved.data(),
                                               static_cast<sf_count_t>(frames));
    // sf_close comes first in the condition, so the file is closed even when fewer frames were
    // written than asked.
    return sf_close(file) == 0 && written == static_cast<sf_count_t>(frames);
}
