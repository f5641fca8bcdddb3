// Checks the sound of one performance of PELTAN against what it must be:
//
//   performance_check --recording REC.wav --plugin VARNO1.so --effect N
//                     [--load L] [--tempo BPM] [--source1 SOURCE.wav]
//                     [--move X,Y | --down B | --up B]... [--capture CAPTURE.wav]
//
// REC.wav is the program's direct recording (stereo 32-bit float), which
// holds the engine's output from the run's first sample on, before the
// device's clipping and fade.
//
// The events are what the performer did, in order, without their times:
// the program hands each to the engine whenever the pointer moved, which
// the engine takes from its next sample on, between blocks or within one.
// The check renders the effect as the render tool does, with each event
// at a frame of its own, and finds, event by event, the frame at which
// the event must have come for the rendering to stay with the recording: the
// recording must be that rendering within kTolerance on every sample, from
// the first sample to the last. An event whose block cannot be found (a
// move the recording does not show, events in another order, a lost or
// extra block) fails the check; a click the effect does not answer is
// reported and kept out.
//
// CAPTURE.wav is what the program's output ports played, recorded by a JACK
// client: from the block the output started with to the Esc key it must be
// the recording clipped to ±0.9999, sample for sample (a lost or late block
// would break that); then the 0.1 s fade of 4800 frames, starting on a
// block boundary, and silence.
//
// Prints what it found; exit status 1 when a check fails.

#include "EffectRender.h"
#include "host/core/OutputFade.h"
#include "host/core/OutputRange.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kRateHz = 48000;
constexpr int kBlock = 256;
// Sample differences allowed between the recording and the rendering: the
// program and the tool read and normalise the source file each their own
// way, a float rounding apart.
constexpr float kTolerance = 1e-4f;
// How far past the first difference a candidate block must keep the
// rendering with the recording.
constexpr std::size_t kSettleFrames = kRateHz / 4;
// The blocks before the first difference where an event may have come in:
// a move can stay below kTolerance for a while where the effect glides to
// its new setting (a third of a second here). First, though, the frames
// just before it: an effect that answers at once is heard from the sample
// after the one the event came before.
constexpr std::size_t kSearchBlocks = 64;
constexpr std::size_t kSearchFrames = 4;

struct Stereo {
    std::vector<float> left, right;
    std::size_t Frames() const { return left.size(); }
};

bool Fail(const std::string& why)
{
    std::fprintf(stderr, "performance_check: %s\n", why.c_str());
    return false;
}

bool Read(const std::string& path, Stereo& sound)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return Fail(path + ": " + sf_strerror(nullptr));
    if (info.channels != 2 || info.samplerate != kRateHz) {
        sf_close(file);
        return Fail(path + ": not stereo at 48000 Hz");
    }
    std::vector<float> frames(2 * static_cast<std::size_t>(info.frames));
    const sf_count_t read = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    if (read != info.frames)
        return Fail(path + ": ends early");
    for (std::size_t i = 0; i < frames.size(); i += 2) {
        sound.left.push_back(frames[i]);
        sound.right.push_back(frames[i + 1]);
    }
    return true;
}

double Seconds(std::size_t frame)
{
    return static_cast<double>(frame) / kRateHz;
}

// The first frame at or after `from` where the rendering leaves the
// recording, or the recording's length.
std::size_t FirstDifference(const Stereo& recording, const RenderResult& render, std::size_t from)
{
    for (std::size_t i = from; i < recording.Frames(); ++i) {
        if (!(std::fabs(recording.left[i] - render.left[i]) <= kTolerance)
            || !(std::fabs(recording.right[i] - render.right[i]) <= kTolerance))
            return i;
    }
    return recording.Frames();
}

// The effect as the render tool renders it, but with the blocks split at
// the events' frames, so that each event comes before its very frame.
RenderResult RenderEvents(PluginLibrary& plugin, const RenderJob& job)
{
    EffectSession session(plugin, job);
    if (session.PrepareResult() < 0)
        throw std::runtime_error("Prepare refused the effect");
    RenderResult result;
    result.prepareResult = session.PrepareResult();
    std::size_t next = 0;
    for (long done = 0; done < job.frames;) {
        while (next < job.mouse.size() && job.mouse[next].frame <= done)
            ++next;
        long end = std::min<long>(done + kRenderBlock, job.frames);
        if (next < job.mouse.size())
            end = std::min(end, job.mouse[next].frame);
        const int n = static_cast<int>(end - done);
        session.RenderBlock(n);
        result.left.insert(result.left.end(), session.BlockLeft(), session.BlockLeft() + n);
        result.right.insert(result.right.end(), session.BlockRight(), session.BlockRight() + n);
        done = end;
    }
    return result;
}

struct Performance {
    std::string plugin;
    RenderJob job;
    std::vector<MouseEvent> events; // in order, frames unknown
};

const char* Describe(const MouseEvent& e, char (&text)[64])
{
    if (e.type == MouseEvent::Type::Move)
        std::snprintf(text, sizeof text, "move to %g,%g", static_cast<double>(e.x),
                      static_cast<double>(e.y));
    else
        std::snprintf(text, sizeof text, "button %d %s", e.button,
                      e.type == MouseEvent::Type::Down ? "down" : "up");
    return text;
}

bool CheckEvents(const Stereo& recording, Performance& performance)
{
    PluginLibrary plugin(performance.plugin);
    if (plugin.Initialize() != 0)
        return Fail("the plug-in does not initialise");
    RenderJob job = performance.job;
    job.frames = static_cast<long>(recording.Frames());
    const auto render = [&plugin, &job] { return RenderEvents(plugin, job); };
    std::size_t from = 0;
    char text[64];
    for (MouseEvent event : performance.events) {
        const std::size_t differs = FirstDifference(recording, render(), from);
        if (differs == recording.Frames()) {
            if (event.type == MouseEvent::Type::Move)
                return Fail(std::string("the recording does not show the ")
                            + Describe(event, text));
            std::printf("%s: the effect does not answer it\n", Describe(event, text));
            continue;
        }
        // The frames just before the first difference, then block starts.
        std::vector<std::size_t> candidates;
        for (std::size_t back = 1; back <= kSearchFrames && differs >= from + back; ++back)
            candidates.push_back(differs - back);
        const std::size_t block = differs - differs % kBlock;
        for (std::size_t back = 0; back <= kSearchBlocks && block >= from + back * kBlock; ++back)
            candidates.push_back(block - back * kBlock);
        bool found = false;
        for (const std::size_t frame : candidates) {
            event.frame = static_cast<long>(frame);
            job.mouse.push_back(event);
            const std::size_t next = FirstDifference(recording, render(), frame);
            found = next >= std::min(recording.Frames(), differs + kSettleFrames);
            if (found)
                break;
            job.mouse.pop_back();
        }
        if (!found)
            return Fail("no frame before " + std::to_string(Seconds(differs)) + " s explains the "
                        + Describe(event, text));
        std::printf("%s: before frame %ld (%.3f s), heard from frame %zu\n", Describe(event, text),
                    event.frame, Seconds(static_cast<std::size_t>(event.frame)), differs);
        from = static_cast<std::size_t>(event.frame);
    }
    const std::size_t differs = FirstDifference(recording, render(), 0);
    if (differs != recording.Frames())
        return Fail("the recording leaves the rendering at " + std::to_string(Seconds(differs))
                    + " s");
    std::printf("the recording is the rendering for all of its %.3f s\n",
                Seconds(recording.Frames()));
    return true;
}

// A recorded sample as the program's output played it.
float Played(float x)
{
    BringIntoRange(kAsioOutputRange, &x, 1);
    return x;
}

bool SameFrame(const Stereo& capture, std::size_t i, const Stereo& recording, std::size_t j)
{
    return capture.left[i] == Played(recording.left[j])
           && capture.right[i] == Played(recording.right[j]);
}

bool CheckCapture(const Stereo& recording, const std::string& path)
{
    Stereo capture;
    if (!Read(path, capture))
        return false;
    std::size_t c0 = 0;
    while (c0 < capture.Frames() && capture.left[c0] == 0.0f && capture.right[c0] == 0.0f)
        ++c0;
    // The recording frame the first sound of the capture belongs to: the
    // one from which a whole block agrees.
    const std::size_t span = std::min<std::size_t>(4 * kBlock, capture.Frames() - c0);
    std::size_t r0 = 0;
    bool aligned = false;
    for (; r0 + span <= recording.Frames() && !aligned; ++r0) {
        aligned = true;
        for (std::size_t i = 0; i < span && aligned; ++i)
            aligned = SameFrame(capture, c0 + i, recording, r0 + i);
    }
    if (!aligned || span == 0)
        return Fail("the capture's sound is nowhere in the recording");
    --r0;
    // Same sample for sample up to the fade.
    std::size_t n = 0;
    while (c0 + n < capture.Frames() && r0 + n < recording.Frames()
           && SameFrame(capture, c0 + n, recording, r0 + n))
        ++n;
    const std::size_t firstDifference = r0 + n;
    std::printf("capture: from recording frame %zu, the same for %zu frames (%.3f s); "
                "differs from frame %zu (%.3f s of %.3f s)\n",
                r0, n, Seconds(n), firstDifference, Seconds(firstDifference),
                Seconds(recording.Frames()));
    if (r0 >= kRateHz)
        return Fail("the capture misses the run's first second");
    // The fade starts with a block, at the level 1.0 that leaves its first
    // frame as it was.
    const std::size_t fadeAt = firstDifference - firstDifference % kBlock;
    if (fadeAt < r0 || fadeAt + OutputFade::kFrames > recording.Frames()
        || fadeAt + kRateHz < recording.Frames())
        return Fail("the output's end is not a fade at the end of the recording");
    if (c0 + (fadeAt - r0) + OutputFade::kFrames > capture.Frames())
        return Fail("the capture ends within the fade");
    // The fade as the output applies it, to the samples it played.
    OutputFade fade;
    std::size_t i = c0 + (fadeAt - r0);
    std::size_t j = fadeAt;
    for (; !fade.Silent(); ++i, ++j) {
        float left = Played(recording.left[j]);
        float right = Played(recording.right[j]);
        fade.Apply(&left, &right, 1);
        if (capture.left[i] != left || capture.right[i] != right)
            return Fail("the fade differs at its frame " + std::to_string(j - fadeAt));
    }
    const std::size_t fadeFrames = j - fadeAt;
    std::size_t silent = 0;
    for (; i < capture.Frames(); ++i, ++silent) {
        if (capture.left[i] != 0.0f || capture.right[i] != 0.0f)
            return Fail("sound after the fade");
    }
    std::printf("capture: a fade of %zu frames, then %zu frames of silence\n", fadeFrames, silent);
    if (fadeFrames < OutputFade::kFrames - 1u || fadeFrames > OutputFade::kFrames + 1u)
        return Fail("the fade does not last 4800 frames");
    return true;
}

[[noreturn]] void Usage()
{
    std::fprintf(stderr,
                 "usage: performance_check --recording REC.wav --plugin VARNO1.so --effect N\n"
                 "       [--load L] [--tempo BPM] [--source1 SOURCE.wav]\n"
                 "       [--move X,Y | --down B | --up B]... [--capture CAPTURE.wav]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    std::string recordingPath, capturePath, source1;
    Performance performance;
    performance.job.effect = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        MouseEvent event{0, MouseEvent::Type::Move};
        if (flag == "--recording")
            recordingPath = value;
        else if (flag == "--capture")
            capturePath = value;
        else if (flag == "--plugin")
            performance.plugin = value;
        else if (flag == "--effect")
            performance.job.effect = std::atoi(value);
        else if (flag == "--load")
            performance.job.load = std::atoi(value);
        else if (flag == "--tempo")
            performance.job.tempo = std::strtof(value, nullptr);
        else if (flag == "--source1")
            source1 = value;
        else if (flag == "--move") {
            if (std::sscanf(value, "%f,%f", &event.x, &event.y) != 2)
                Usage();
            performance.events.push_back(event);
        } else if (flag == "--down" || flag == "--up") {
            event.type = flag == "--down" ? MouseEvent::Type::Down : MouseEvent::Type::Up;
            event.button = std::atoi(value);
            performance.events.push_back(event);
        } else
            Usage();
    }
    if (recordingPath.empty() || performance.plugin.empty() || performance.job.effect < 0
        || argc % 2 == 0)
        Usage();
    try {
        Stereo recording;
        if (!Read(recordingPath, recording))
            return 1;
        if (!source1.empty()) {
            PluginLibrary plugin(performance.plugin);
            EffectInfo info{};
            if (plugin.Initialize() != 0
                || plugin.GetEffectInfo(static_cast<unsigned>(performance.job.effect), &info)
                       != 0) {
                Fail("the plug-in does not describe the effect");
                return 1;
            }
            performance.job.source1 = WavSource(source1,
                                                (info.input1Flags & kSourceStereoFile) != 0);
        }
        if (!CheckEvents(recording, performance))
            return 1;
        if (!capturePath.empty() && !CheckCapture(recording, capturePath))
            return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "performance_check: %s\n", e.what());
        return 1;
    }
    std::printf("performance_check: passed\n");
    return 0;
}
