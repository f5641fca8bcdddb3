// Plays one effect of a plug-in without a host window or device and writes
// what it renders to a WAV file:
//
//   render_effect --effect 12 --load 1 --source1 noise --source2 voice.wav
//                 --seconds 4 --move 0:0.2,0.1 --move 2:0.8,0.9
//                 --down 1.5:0 --up 2.5:0 --rate 48000 --out vocoder.wav
//
// Sources: "none", "silence", "noise", "sine" (live input; the sine at
// 440 Hz), "file:noise", "file:sine" or "file:silence" (a 2 s table at
// 44100 Hz) or a path to a WAV file. Times
// are in seconds of the run's rate (--rate, default 48000; the WAV written
// is labelled 48000 Hz whatever the rate). A live source 2 shares source 1's input unless
// --second-live gives it an input of its own. Prints the peak, the RMS and the count of non-finite
// samples; exits 1 when Prepare is refused.

#include "EffectRender.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Usage(const char* why)
{
    std::fprintf(stderr,
                 "render_effect: %s\n"
                 "usage: render_effect --effect N [--plugin PATH] [--load 0|1|2] [--tempo BPM]\n"
                 "       [--source1 SRC] [--source2 SRC] [--second-live] [--seconds S]\n"
                 "       [--move T:X,Y] [--down T:B] [--up T:B] [--rate HZ] [--out FILE.wav]\n",
                 why);
    std::exit(2);
}

Source ParseSource(const std::string& text, bool stereo, unsigned seed, int rateHz)
{
    if (text == "none")
        return NoSource();
    if (text == "silence")
        return LiveSource(Silence());
    if (text == "noise")
        return LiveSource(Noise(seed));
    if (text == "sine")
        return LiveSource(Sine(440.0, rateHz));
    const int planes = stereo ? 2 : 1;
    if (text == "file:noise")
        return FileSource(2 * 44100, 44100, planes, Noise(seed));
    if (text == "file:sine")
        return FileSource(2 * 44100, 44100, planes, Sine(440.0, 44100));
    if (text == "file:silence")
        return FileSource(2 * 44100, 44100, planes, Silence());
    return WavSource(text, stereo);
}

// "T:rest" → the time T in seconds, and `rest`.
double SplitTime(const char* arg, const char** rest)
{
    const char* colon = std::strchr(arg, ':');
    if (colon == nullptr)
        Usage("expected TIME:VALUE");
    *rest = colon + 1;
    return std::strtod(arg, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // Effect names are Japanese.
    if (std::setlocale(LC_ALL, "") == nullptr || MB_CUR_MAX == 1)
        std::setlocale(LC_ALL, "C.UTF-8");
    std::string pluginPath = PluginLibrary::DefaultPath();
    std::string source1 = "none", source2 = "none", out;
    RenderJob job;
    job.effect = -1;
    double seconds = 2.0;
    // Each mouse event's time in seconds, turned into frames once the rate
    // is known.
    std::vector<double> eventSeconds;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--second-live") {
            job.noSecondLiveInput = 0;
            continue;
        }
        if (i + 1 >= argc)
            Usage("a flag lacks its value");
        const char* value = argv[++i];
        const char* rest = nullptr;
        if (flag == "--plugin")
            pluginPath = value;
        else if (flag == "--effect")
            job.effect = std::atoi(value);
        else if (flag == "--load")
            job.load = std::atoi(value);
        else if (flag == "--tempo")
            job.tempo = std::strtof(value, nullptr);
        else if (flag == "--source1")
            source1 = value;
        else if (flag == "--source2")
            source2 = value;
        else if (flag == "--seconds")
            seconds = std::strtod(value, nullptr);
        else if (flag == "--rate")
            job.rateHz = std::atoi(value);
        else if (flag == "--out")
            out = value;
        else if (flag == "--move") {
            eventSeconds.push_back(SplitTime(value, &rest));
            MouseEvent e{0, MouseEvent::Type::Move};
            if (std::sscanf(rest, "%f,%f", &e.x, &e.y) != 2)
                Usage("--move wants T:X,Y");
            job.mouse.push_back(e);
        } else if (flag == "--down" || flag == "--up") {
            eventSeconds.push_back(SplitTime(value, &rest));
            MouseEvent e{0, flag == "--down" ? MouseEvent::Type::Down : MouseEvent::Type::Up};
            e.button = std::atoi(rest);
            job.mouse.push_back(e);
        } else {
            Usage("unknown flag");
        }
    }
    if (job.effect < 0)
        Usage("--effect is required");
    job.frames = static_cast<long>(seconds * job.rateHz);
    for (std::size_t e = 0; e < job.mouse.size(); ++e)
        job.mouse[e].frame = static_cast<long>(eventSeconds[e] * job.rateHz);

    try {
        PluginLibrary plugin(pluginPath);
        if (plugin.Initialize() != 0) {
            std::fprintf(stderr, "Initialize: %ls\n", plugin.LastErrorText().c_str());
            return 1;
        }
        EffectInfo info{};
        if (plugin.GetEffectInfo(static_cast<unsigned>(job.effect), &info) != 0) {
            std::fprintf(stderr, "GetEffectInfo: %ls\n", plugin.LastErrorText().c_str());
            return 1;
        }
        job.source1 = ParseSource(source1, (info.input1Flags & kSourceStereoFile) != 0, 1,
                                  job.rateHz);
        job.source2 = ParseSource(source2, (info.input2Flags & kSourceStereoFile) != 0, 2,
                                  job.rateHz);
        const RenderResult result = Render(plugin, job);
        if (result.prepareResult < 0) {
            std::fprintf(stderr, "Prepare: %ls\n", result.error.c_str());
            return 1;
        }
        std::printf("effect %d (%ls): %ld frames, peak %.6g, rms %.6g, non-finite %zu\n",
                    job.effect, info.name, job.frames, static_cast<double>(result.peak), result.rms,
                    result.nonFinite);
        if (!out.empty() && !WriteStereoWav(out, result.left, result.right)) {
            std::fprintf(stderr, "cannot write %s\n", out.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
