#pragma once
// Renders an effect of a plug-in the way the host plays it: its own engine
// client loaded first, the plug-in's Prepare with sound tables or live
// input, DoSample in blocks of 256 frames at 48000 Hz (or the job's own
// rate) with scripted mouse moves and clicks between blocks, and the
// plug-in's Stop at the end. The effect tests, the benchmarks and the
// render_effect tool share it.

#include "PluginLibrary.h"

#include "client/DSPEngineClient.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr int kRenderRateHz = 48000;
inline constexpr int kRenderBlock = 256;

// One source of an effect. A file source is a planar table (one plane, or
// two when the effect's flags ask for stereo), normalised as the host
// normalises WAV files; a live source is input planes that `live` fills.
struct Source {
    enum class Kind { None, Live, File };
    Kind kind = Kind::None;
    std::vector<float> table; // planar
    int frames = 0;
    int rateHz = 0;
    // Live: the sample of input plane `plane` (0 left, 1 right) at `frame`.
    std::function<float(int plane, long frame)> live;
};

Source NoSource();
Source LiveSource(std::function<float(int plane, long frame)> signal);
// A table of `frames` frames per plane at `rateHz`, `planes` planes, each
// filled by `signal(plane, frame)`, then peak-normalised.
Source FileSource(int frames, int rateHz, int planes,
                  const std::function<float(int plane, long frame)>& signal);
// A source for an input of `flags` (EffectInfo's input flags): none where
// they are 0, `live` where the input may be live, else a table of `frames`
// frames at `rateHz` filled by `table`, stereo where the flags ask.
Source SourceForFlags(std::uint32_t flags, std::function<float(int plane, long frame)> live,
                      int frames, int rateHz,
                      const std::function<float(int plane, long frame)>& table);
// A WAV file as the play run hands it to the plug-in: read by the host's
// own reader, made mono or stereo and peak-normalised as the host does (a
// sample that is not finite counts as 0). Throws std::runtime_error with
// the host's message.
Source WavSource(const std::string& path, bool stereo);

// A sine of `hz` and amplitude 0.5 sampled at `rateHz`, the same on every
// plane.
std::function<float(int, long)> Sine(double hz, int rateHz);
// Deterministic white noise in -1..1 from `seed`.
std::function<float(int, long)> Noise(unsigned seed);
std::function<float(int, long)> Silence();
// A decaying stereo impulse response, Noise(7) falling by e every 800
// frames: the resonating box's second source.
std::function<float(int, long)> DecayingResponse();

struct MouseEvent {
    enum class Type { Move, Down, Up };
    long frame; // applied before the block that holds this frame
    Type type;
    float x = 0.0f, y = 0.0f; // Move
    int button = 0;           // Down, Up: 0 left, 1 right
};

struct RenderJob {
    int effect = 0;
    Source source1;
    Source source2;
    int noSecondLiveInput = 1;
    float tempo = 120.0f;
    int load = 1;
    int rateHz = kRenderRateHz; // the run's sampling rate, handed to Prepare
    long frames = kRenderRateHz;
    std::vector<MouseEvent> mouse;
};

struct RenderResult {
    int prepareResult = -1;
    std::wstring error; // the plug-in's text when Prepare failed
    std::vector<float> left, right;
    float peak = 0.0f; // largest finite magnitude
    double rms = 0.0;  // over the finite samples of both channels
    std::size_t nonFinite = 0;
};

// One prepared effect, as one play run of the host: the constructor loads
// an engine client of its own (which empties the engine) and calls the
// plug-in's Prepare; the destructor calls the plug-in's Stop.
class EffectSession {
public:
    EffectSession(PluginLibrary& plugin, RenderJob job);
    ~EffectSession();
    EffectSession(const EffectSession&) = delete;
    EffectSession& operator=(const EffectSession&) = delete;

    // Prepare's result, and the plug-in's text when it failed.
    int PrepareResult() const { return prepareResult; }
    const std::wstring& Error() const { return error; }

    // Applies the mouse events due and renders the next `frames` frames
    // (at most kRenderBlock) into BlockLeft() and BlockRight().
    void RenderBlock(int frames = kRenderBlock);
    const float* BlockLeft() const { return output.data(); }
    const float* BlockRight() const { return output.data() + blockFrames; }

private:
    PluginLibrary& plugin;
    RenderJob job;
    dorve::DSPEngineClient client;
    int prepareResult = -1;
    std::wstring error;
    // The live sources' input planes, each kRenderBlock long.
    std::vector<const Source*> livePlanes;
    std::vector<float> input;
    std::vector<float> output;
    long position = 0;
    int blockFrames = 0;
    std::size_t nextEvent = 0;
};

// Renders `job` from start to end; a refused Prepare gives prepareResult
// -1 and its text.
RenderResult Render(PluginLibrary& plugin, const RenderJob& job);

// The largest difference between two renders on either channel, from frame
// `from` to the end of the shorter: how far an event changed the sound.
float DifferenceFrom(const RenderResult& a, const RenderResult& b, long from);

// Writes a stereo 32-bit float WAV at 48000 Hz; false on failure.
bool WriteStereoWav(const std::string& path, const std::vector<float>& left,
                    const std::vector<float>& right);
