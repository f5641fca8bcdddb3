// The evolutionary world through the exports: its children and refusals,
// the delays of OUT and DELAY_SRC_OUT, the samples at which it evaluates,
// selection towards a target, the bounds of every playback gain and of
// every redrawn gene, degenerate settings, the generators across fresh
// libraries and preparations, team sizes, and rendering without
// allocation.

#include "support/CountedRender.h"
#include "support/EvoWorldSettings.h"
#include "support/Network.h"
#include "support/TeamSize.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// At this rate 10 ms is 480 samples, which is why 480 stands for one interval in the loops, frame
// counts and expected sample indices below.
constexpr int kRate = 48000;
// Not a divisor of 480, so evaluations mostly fall inside a block rather than at its edge: the one
// at index 479 is sample 223 of the second block.
constexpr int kBlock = 256;
constexpr double kPi = 3.14159265358979323846;

using Signal = std::vector<float>;
using Signals = std::vector<Signal>;

// Compared literally with LastErrorText, so wording and suffix both count. Preparation puts the
// class name in the parentheses, while the calls that append a child or set a value leave them
// empty; that is why the out-of-range text appears twice.
const std::wstring kNoChildren = L"子オブジェクトが登録されていません(EVO_WORLD)";
const std::wstring kValueNotSet = L"初期値が設定されていません(EVO_WORLD)";
const std::wstring kInputNotPatched = L"入力属性がパッチングされていません(EVO_WORLD)";
const std::wstring kOutOfRangeInPrepare = L"属性値は有効範囲に収まっていません(EVO_WORLD)";
const std::wstring kNotAccepted = L"このオブジェクトに対しては追加できません()";
const std::wstring kOutOfRange = L"属性値は有効範囲に収まっていません()";

// One world whose target is input plane 0 and whose individual k hears
// input plane k + 1 as its FEEDBACK.
struct WorldConfig : EvoWorldSettings {
    // Number of individuals. It fixes both plane counts, so a test must set it before calling
    // BuildWorld, InputCount or PlaneCount with the same settings.
    int grains = 1;
    float sensitivity = 20.0f;
    float release = 0.0f;
    // Appends, after the shelf of the settings, one that stores nothing.
    bool laterShelf = false;
};

// Output planes: OUT, DELAY_SRC_OUT, then for every individual EVAL,
// POS_X, POS_Y and AMP.
constexpr int kOutPlane = 0;
// The plane numbers here and in the functions below mirror the order in which BuildWorld makes its
// sends; change one and the other must follow.
constexpr int kDelayPlane = 1;
int EvalPlane(int k)
{
    // Four planes per individual after the two of the world: individual 1 has EVAL on 6, POS_X on
    // 7, POS_Y on 8 and AMP on 9, and two individuals need 10 planes in all.
    return 2 + 4 * k;
}
int PosXPlane(int k)
{
    return 3 + 4 * k;
}
int PosYPlane(int k)
{
    return 4 + 4 * k;
}
int AmpPlane(int k)
{
    return 5 + 4 * k;
}
int PlaneCount(const WorldConfig& c)
{
    return 2 + 4 * c.grains;
}
// Input planes: the target, then every individual's sound.
int InputCount(const WorldConfig& c)
{
    // Passed to Render so that the input buffer covers every receive BuildWorld made, even when a
    // test supplies fewer signals or none.
    return 1 + c.grains;
}

// Builds and wires the whole network but does not prepare it, so a test can still add to it
// through the returned handle before calling Prepare. Order of creation matters throughout, since
// the receives and sends are addressed by plane number afterwards.
int BuildWorld(Network& net, const WorldConfig& c)
{
    // Made before the FEEDBACK receives, which gives the target plane 0 and individual k plane k +
    // 1.
    const int source = net.Make(L"AUDIO_RECEIVE");
    std::vector<int> feedback;
    for (int k = 0; k < c.grains; ++k)
        feedback.push_back(net.Make(L"AUDIO_RECEIVE"));
    const int world = MakeEvoWorld(net, c);
    net.Base(world, L"SENSITIVITY", c.sensitivity);
    net.Base(world, L"RELEASE", c.release);
    net.Patch(source, L"RECEIVE", world, L"SOURCE");
    // Appended after MakeEvoWorld has added its own shelf, because the later shelf is the one that
    // counts. Its THRESHOLD of 0 dB lies above the test's target, a sine of amplitude 0.5, which
    // peaks at about -6 dB.
    if (c.laterShelf) {
        const int shelf = net.Make(L"BOOKSHELF");
        net.Set(shelf, L"THRESHOLD", 0.0f);
        net.Append(world, shelf);
    }
    std::vector<int> grains;
    for (int k = 0; k < c.grains; ++k) {
        const int grain = net.Make(L"EVO_GRAIN");
        net.Append(world, grain);
        net.Patch(feedback[static_cast<std::size_t>(k)], L"RECEIVE", grain, L"FEEDBACK");
        grains.push_back(grain);
    }
    // The two world outputs come first, for kOutPlane and kDelayPlane; swapping these lines would
    // swap the planes.
    net.Patch(world, L"OUT", net.Make(L"AUDIO_SEND"), L"SEND");
    net.Patch(world, L"DELAY_SRC_OUT", net.Make(L"AUDIO_SEND"), L"SEND");
    // One individual after the other, each with its four outputs in the order of EvalPlane,
    // PosXPlane, PosYPlane and AmpPlane.
    for (const int grain : grains)
        for (const wchar_t* out : {L"EVAL", L"POS_X", L"POS_Y", L"AMP"})
            net.Patch(grain, out, net.Make(L"AUDIO_SEND"), L"SEND");
    return world;
}

// Renders `frames` samples in blocks and returns the output planes. Each
// receive reads an input plane: those given (each `frames` long, or empty
// for silence), then silent ones up to `inputPlanes`.
Signals Render(Network& net, const Signals& inputs, int inputPlanes, int outputs, int frames)
{
    // Successive blocks continue the same prepared network, so the joined planes read as one
    // unbroken run. A non-empty input must hold at least `frames` samples, since each block copies
    // from its start offset without checking the length.
    Signals result(static_cast<std::size_t>(outputs));
    // At least one plane is kept, so the buffer passed to Run is never empty, even for a network
    // without receives.
    const std::size_t planes = std::max<std::size_t>(
        {inputs.size(), static_cast<std::size_t>(std::max(inputPlanes, 1))});
    for (int start = 0; start < frames; start += kBlock) {
        // The last block may be shorter: 2000 frames are seven blocks of 256 and one of 208. The
        // planes lie one after another with n samples each, so every offset is built from n, not
        // from kBlock.
        const int n = std::min(kBlock, frames - start);
        Signal in(static_cast<std::size_t>(n) * planes, 0.0f);
        for (std::size_t p = 0; p < inputs.size(); ++p)
            if (!inputs[p].empty())
                std::copy_n(inputs[p].begin() + start, n,
                            in.begin() + static_cast<std::ptrdiff_t>(p) * n);
        const Signal out = net.Run(n, outputs, in);
        // Run returns its planes back to back as well: plane p is the range from p * n up to (p +
        // 1) * n, appended to what earlier blocks gave.
        for (int p = 0; p < outputs; ++p)
            result[static_cast<std::size_t>(p)].insert(result[static_cast<std::size_t>(p)].end(),
                                                       out.begin() + p * n,
                                                       out.begin() + (p + 1) * n);
    }
    return result;
}

Signal Sine(double amplitude, double freqHz, int frames)
{
    // The phase always assumes kRate. 1000 Hz has a period of 48 samples and hits its peak exactly
    // at t = 12. Beyond t = 0 the nominal zero crossings come out tiny but not exactly 0, because
    // pi is rounded; tests that compare with 0 must therefore write their zeros themselves.
    Signal s(static_cast<std::size_t>(frames));
    for (int t = 0; t < frames; ++t)
        s[static_cast<std::size_t>(t)] = static_cast<float>(
            amplitude * std::sin(2.0 * kPi * freqHz * t / kRate));
    return s;
}

// Input planes: the target, then every individual's sound.
Signals Inputs(const Signal& target, const Signals& sounds, int frames)
{
    // An empty target is replaced by silence here, whereas an empty sound is passed on as it is
    // and becomes a silent plane in Render. Either way the position decides the receiver, so a
    // silent individual must still have its entry.
    Signals in;
    in.push_back(target.empty() ? Signal(static_cast<std::size_t>(frames), 0.0f) : target);
    for (const Signal& s : sounds)
        in.push_back(s);
    return in;
}

// The sample indices (from 0) at which a plane changes its value.
std::vector<int> Changes(const Signal& s)
{
    // The comparison is exact, and each index is the first sample holding the new value: 1, 1, 2,
    // 2, 3 gives 2 and 4. Sample 0 is never listed, so starting genes do not count as a change.
    std::vector<int> at;
    for (std::size_t t = 1; t < s.size(); ++t)
        if (s[t] != s[t - 1])
            at.push_back(static_cast<int>(t));
    return at;
}

// The motion objects' generator written out from its definition.
class ReferenceRandom {
public:
    // The number of steps is taken from the low two bits before the loop alters them. Each step
    // lowers the state by 1 modulo 4, so a draw ends with low bits 3: the first draw from the
    // seed, a multiple of 4, takes one step and each later one takes four. The product stays below
    // 2^48 and cannot overflow. The result lies in [0, 1], as a state within 128 of 2^32 rounds up
    // to 1 in float.
    float Draw()
    {
        const std::uint64_t steps = state % 4 + 1;
        for (std::uint64_t s = 0; s < steps; ++s)
            state = (state * 65529u + (1ull << 32) - 116813153u) % (1ull << 32);
        return static_cast<float>(static_cast<double>(state) / 4294967296.0);
    }

private:
    // Matches the engine only while both have made the same number of draws since loading, so one
    // object has to follow a fresh library through all its preparations.
    std::uint64_t state = 928529388u;
};

// A copy of the engine under another name: a separate instance, with the
// generators as a freshly loaded library has them.
class FreshEngine {
public:
    // The engine is copied from the working directory, so the tests must run where DORVE.so lies.
    // The process id keeps parallel test runs apart and the tag keeps copies within one run apart;
    // a leftover file of the same name is overwritten. A failed copy throws before anything is
    // loaded.
    explicit FreshEngine(const std::string& tag)
        : path(std::filesystem::temp_directory_path()
               / ("DORVE_evo_" + tag + "_" + std::to_string(::getpid()) + ".so"))
    {
        std::filesystem::copy_file("DORVE.so", path,
                                   std::filesystem::copy_options::overwrite_existing);
        library = std::make_unique<EngineLibrary>(path.string());
    }
    // The library is released explicitly because members are destroyed only after this body;
    // otherwise the file would be removed while its library was still held.
    ~FreshEngine()
    {
        library.reset();
        std::filesystem::remove(path);
    }
    // The reference is valid only as long as this object. Tests declare the FreshEngine before the
    // Network that uses it, so the network is destroyed first.
    const EngineLibrary& Library() const { return *library; }

private:
    // Declared before the library, as the constructor needs the path to make the copy that it then
    // loads.
    std::filesystem::path path;
    std::unique_ptr<EngineLibrary> library;
};

// ---------------------------------------------------------------------------
// Children and refusals

TEST(EvoWorld, TakesOnlyItsThreeChildClasses)
{
    Network net;
    const int world = net.Make(L"EVO_WORLD");
    // The refused classes include the similarly named GRAIN and the world's own class. Each
    // refusal must both return -1 and leave its text.
    for (const wchar_t* key : {L"GRAIN", L"GABOR_ELEMENT", L"EVO_WORLD", L"OSCILLATOR"}) {
        SCOPED_TRACE(key);
        const int child = net.Make(key);
        EXPECT_EQ(net.Api().AppendObject2Object(world, child), -1);
        EXPECT_EQ(net.LastErrorText(), kNotAccepted);
    }
    for (const wchar_t* key : {L"EVO_GRAIN", L"FREQ_BAND", L"BOOKSHELF", L"BOOKSHELF"})
        EXPECT_EQ(net.Api().AppendObject2Object(world, net.Make(key)), 0) << key;

    // FREQ is checked as soon as it is set, before any preparation. X_RESO, by contrast, accepts
    // 0, which the degenerate settings further down depend on.
    const int band = net.Make(L"FREQ_BAND");
    EXPECT_EQ(net.Api().SetValueFloat(band, net.Prop(band, L"FREQ"), 10.0f), -1);
    EXPECT_EQ(net.LastErrorText(), kOutOfRange);
    EXPECT_EQ(net.Api().SetValueInt(world, net.Prop(world, L"X_RESO"), 0), 0);
}

TEST(EvoWorld, PreparationRefusals)
{
    // Each case leaves out one requirement, or both kinds of children, and supplies the rest, so
    // the expected text can only come from what is missing. A null pointer means that nothing of
    // that kind is left out.
    struct Case {
        const char* name;
        int rate;
        bool bands;
        bool grains;
        const wchar_t* unsetBandProp;
        const wchar_t* unpatched; // a world input, or FEEDBACK
        std::wstring text;
    };
    const Case cases[] = {
        {"no bands", kRate, false, true, nullptr, nullptr, kNoChildren},
        {"no individuals", kRate, true, false, nullptr, nullptr, kNoChildren},
        {"neither", kRate, false, false, nullptr, nullptr, kNoChildren},
        {"band without FREQ", kRate, true, true, L"FREQ", nullptr, kValueNotSet},
        {"band without WIDTH", kRate, true, true, L"WIDTH", nullptr, kValueNotSet},
        {"FEEDBACK", kRate, true, true, nullptr, L"FEEDBACK", kInputNotPatched},
        {"SOURCE", kRate, true, true, nullptr, L"SOURCE", kInputNotPatched},
        {"SENSITIVITY", kRate, true, true, nullptr, L"SENSITIVITY", kInputNotPatched},
        {"RELEASE", kRate, true, true, nullptr, L"RELEASE", kInputNotPatched},
        // No sample per interval: the rate is out of range for INTERVAL.
        {"rate 40", 40, true, true, nullptr, nullptr, kOutOfRangeInPrepare},
        {"rate 0", 0, true, true, nullptr, nullptr, kOutOfRangeInPrepare},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The engine is shared between cases but the network is new each time, so no refused state
        // is carried over and the rate can differ.
        Network net(SharedEngine(), c.rate);
        const int world = net.Make(L"EVO_WORLD");
        const std::wstring unpatched = c.unpatched != nullptr ? c.unpatched : L"";
        for (const wchar_t* input : {L"SOURCE", L"SENSITIVITY", L"RELEASE"})
            if (unpatched != input)
                net.Base(world, input, 1.0f);
        if (c.bands) {
            // The same value serves FREQ and WIDTH; what matters is which of them stays unset. The
            // names are compared as std::wstring because comparing the pointers would compare
            // addresses, not text.
            const int band = net.Make(L"FREQ_BAND");
            for (const wchar_t* prop : {L"FREQ", L"WIDTH"})
                if (c.unsetBandProp == nullptr || std::wstring(c.unsetBandProp) != prop)
                    net.Set(band, prop, 20.0f);
            net.Append(world, band);
        }
        if (c.grains) {
            const int grain = net.Make(L"EVO_GRAIN");
            net.Append(world, grain);
            if (unpatched != L"FEEDBACK")
                net.Base(grain, L"FEEDBACK", 0.0f);
        }
        EXPECT_EQ(net.Prepare(), -1);
        EXPECT_EQ(net.LastErrorText(), c.text);
    }
}

// Fails the same network twice at different depths and then requires it to prepare and render as
// if nothing had happened. Each failure has its own text, which shows that mending the first
// really moved preparation on to the second.
TEST(EvoWorld, MendedNetworkPreparesAfterAFailedPreparation)
{
    Network net;
    WorldConfig c;
    c.grains = 2;
    c.shelfSize = 10;
    const int world = BuildWorld(net, c);
    // Added to the band or bands of the settings, so the world is not short of children; the
    // missing FREQ alone stops the first preparation.
    const int band = net.Make(L"FREQ_BAND");
    net.Set(band, L"WIDTH", 4.0f);
    net.Append(world, band);
    EXPECT_EQ(net.Prepare(), -1);
    EXPECT_EQ(net.LastErrorText(), kValueNotSet);
    net.Set(band, L"FREQ", 2000.0f);
    // This time the state is built before the second pass fails on an
    // individual without FEEDBACK; the next preparation starts afresh.
    const int late = net.Make(L"EVO_GRAIN");
    net.Append(world, late);
    EXPECT_EQ(net.Prepare(), -1);
    EXPECT_EQ(net.LastErrorText(), kInputNotPatched);
    net.Base(late, L"FEEDBACK", 0.0f);
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
    // 2000 samples contain four evaluations, at indices 479, 959, 1439 and 1919. With every input
    // silent, anything other than 0 would be a remnant of the failed preparations.
    const Signals out = Render(net, {}, InputCount(c), PlaneCount(c), 2000);
    EXPECT_EQ(out[kOutPlane], Signal(2000, 0.0f));
    EXPECT_EQ(out[kDelayPlane], Signal(2000, 0.0f));
}

// ---------------------------------------------------------------------------
// Delays and evaluation samples

TEST(EvoWorld, DelayedSourceIsTwoDelaysAndOneSampleLate)
{
    // The delay is 2D + 1: 2 x 480 + 1 = 961, 2 x 1200 + 1 = 2401, and with the minimum D of 2 at
    // 100 Hz, 2 x 2 + 1 = 5.
    struct Case {
        int rate;
        float intervalMs;
        int lateSamples;
    };
    // D = max(Nint, 2): 480 and 1200 at 48000 Hz; an interval of a single
    // sample at 100 Hz still delays by 2.
    const Case cases[] = {{kRate, 10.0f, 961}, {kRate, 25.0f, 2401}, {100, 10.0f, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, INTERVAL " << c.intervalMs);
        Network net(SharedEngine(), c.rate);
        WorldConfig config;
        config.intervalMs = c.intervalMs;
        // One band usable at every rate tested: 20 Hz has a period of 2400 samples at 48000 Hz and
        // of 5 at 100 Hz.
        config.bands = {{20.0f, 1.0f, 1.0f}};
        BuildWorld(net, config);
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        const int frames = c.lateSamples + 100;
        Signal source(static_cast<std::size_t>(frames), 0.0f);
        // Two pulses of different size and sign, 7 samples apart, check position, level and
        // polarity together. With a delay of 961 they must appear at 964 and 971, unchanged to the
        // last bit, with zeros everywhere else.
        source[3] = 1.0f;
        source[10] = -0.5f;
        const Signals out = Render(net, {source}, InputCount(config), PlaneCount(config), frames);
        for (int t = 0; t < frames; ++t) {
            const float expected = t >= c.lateSamples
                                       ? source[static_cast<std::size_t>(t - c.lateSamples)]
                                       : 0.0f;
            ASSERT_EQ(out[kDelayPlane][static_cast<std::size_t>(t)], expected) << "sample " << t;
        }
    }
}

// With a silent target every evaluation gives new genes to every
// individual but perhaps the winner (an inaudible winner keeps its genes
// for one more interval), and nothing else changes POS_X: the samples at
// which the individuals' POS_X change are the evaluations.
TEST(EvoWorld, EvaluatesAtTheIntervalEndsAfterInitialTime)
{
    struct Case {
        float initialTimeMs;
        int first; // samples counted from 1
    };
    // INITIAL_TIME acts as time already elapsed in the interval, whole intervals being dropped:
    // the first evaluation is at 480 - (initial samples mod 480). So 25 ms is 1200 samples, 1200
    // mod 480 is 240, leaving 240; 9 ms is 432 samples, leaving 48; 10 ms leaves a full 480.
    const Case cases[] = {{0.0f, 480}, {5.0f, 240}, {10.0f, 480}, {25.0f, 240}, {9.0f, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initialTimeMs);
        Network net;
        WorldConfig config;
        // Several individuals are needed because a winner may keep its genes, and a redraw that
        // hits the level already held shows no change in that one plane.
        config.grains = 3;
        config.initialTimeMs = c.initialTimeMs;
        config.genes[0] = {0.0f, 0.0f, 1.0f, 10};
        BuildWorld(net, config);
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        const int frames = 2000;
        const Signals out = Render(net, {}, InputCount(config), PlaneCount(config), frames);
        std::vector<int> expected;
        // Turns the count from 1 into an index from 0: a first evaluation at sample 48 gives 47,
        // 527, 1007, 1487 and 1967.
        for (int t = c.first - 1; t < frames; t += 480)
            expected.push_back(t);
        std::vector<int> changed;
        for (int k = 0; k < config.grains; ++k) {
            const std::vector<int> at = Changes(out[static_cast<std::size_t>(PosXPlane(k))]);
            changed.insert(changed.end(), at.begin(), at.end());
            EXPECT_EQ(out[static_cast<std::size_t>(EvalPlane(k))], Signal(frames, 0.0f));
        }
        // Individuals change at the same samples, so the merged list is reduced to distinct
        // indices. The comparison then catches both a missing evaluation and a change at any other
        // sample.
        std::sort(changed.begin(), changed.end());
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
        EXPECT_EQ(changed, expected);
        EXPECT_EQ(out[kOutPlane], Signal(frames, 0.0f));
    }
}

// The individual's sound, a sine with every fifth sample 0, reaches OUT
// exactly D samples late: OUT is 0 exactly where that sound was, once the
// first evaluation has given the individual a gain, and 0 before.
TEST(EvoWorld, FeedbackReachesOutOneDelayLateOnceAGainIsGiven)
{
    for (const float premium : {0.0f, 10.0f}) {
        SCOPED_TRACE(premium);
        Network net;
        WorldConfig config;
        config.premium = premium;
        BuildWorld(net, config);
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        const int frames = 4000;
        // The zeros mark the sound with a pattern that any positive gain preserves, so the delay
        // can be checked without knowing the gain. They are written in explicitly because the sine
        // itself gives no exact zero after its first sample.
        Signal sound = Sine(0.5, 1000.0, frames);
        for (int t = 0; t < frames; t += 5)
            sound[static_cast<std::size_t>(t)] = 0.0f;
        const Signals out = Render(net, Inputs(Sine(0.5, 1000.0, frames), {sound}, frames),
                                   InputCount(config), PlaneCount(config), frames);
        const Signal& eval = out[static_cast<std::size_t>(EvalPlane(0))];
        // EVAL turns positive at the very evaluation that grants the gain, which makes its index
        // the reference point for OUT.
        const auto firstGain = std::find_if(eval.begin(), eval.end(),
                                            [](float v) { return v > 0.0f; });
        ASSERT_NE(firstGain, eval.end());
        const int given = static_cast<int>(firstGain - eval.begin());
        // The delayed target needs one interval to arrive: the first
        // evaluation finds it silent.
        EXPECT_EQ(given, 959);
        constexpr int kDelay = 480;
        for (int t = 0; t < frames; ++t) {
            const float o = out[kOutPlane][static_cast<std::size_t>(t)];
            // The evaluation sample itself still plays nothing; the new gain is heard from the
            // next sample on. OUT at 960 takes sound[480], one of the zeros, and at 961 takes
            // sound[481], the first audible one.
            if (t <= given) {
                ASSERT_EQ(o, 0.0f) << "sample " << t;
                continue;
            }
            const bool soundWasZero = sound[static_cast<std::size_t>(t - kDelay)] == 0.0f;
            ASSERT_EQ(o == 0.0f, soundWasZero) << "sample " << t;
        }
    }
}

// ---------------------------------------------------------------------------
// Selection

TEST(EvoWorld, SelectsTheIndividualThatSoundsTheTargetsBand)
{
    // Selection must come out the same with and without PREMIUM and a shelf, so all four
    // combinations share one set of expectations.
    struct Case {
        float premium;
        int shelfSize;
    };
    const Case cases[] = {{0.0f, 0}, {10.0f, 0}, {0.0f, 20}, {10.0f, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "PREMIUM " << c.premium << ", shelf " << c.shelfSize);
        Network net;
        WorldConfig config;
        config.grains = 2;
        config.bands = {{1000.0f, 6.0f, 1.0f}, {3000.0f, 6.0f, 1.0f}};
        // The two sounds have equal amplitude, so only the band can decide between them.
        config.sensitivity = 99.0f;
        config.premium = c.premium;
        config.shelfSize = c.shelfSize;
        config.maxGainDb = 6.0f;
        BuildWorld(net, config);
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        const int frames = 480 * 20;
        const Signals out = Render(net,
                                   Inputs(Sine(0.5, 1000.0, frames),
                                          {Sine(0.4, 1000.0, frames), Sine(0.4, 3000.0, frames)},
                                          frames),
                                   InputCount(config), PlaneCount(config), frames);
        const float matching = out[static_cast<std::size_t>(EvalPlane(0))].back();
        const float other = out[static_cast<std::size_t>(EvalPlane(1))].back();
        // Playback gains are either 0 or at least 0.005, and at most MAX_GAIN: 6 dB is 10^(6 / 20)
        // = 1.9952624.
        EXPECT_GE(matching, 0.005f);
        EXPECT_LE(matching, 1.9952624f);
        // Brought to the target's level: 0.5 / 0.4.
        EXPECT_NEAR(matching, 1.25f, 0.05f);
        EXPECT_EQ(other, 0.0f);
        // The last 480 samples hold ten full periods of 1000 Hz, so the largest magnitude found
        // there is the true peak: 0.4 x 1.25 = 0.5.
        float heard = 0.0f;
        for (int t = frames - 480; t < frames; ++t)
            heard = std::max(heard, std::fabs(out[kOutPlane][static_cast<std::size_t>(t)]));
        EXPECT_NEAR(heard, 0.5f, 0.05f) << "OUT plays the winner at the target's level";
    }
}

// A winner that loses keeps a share of its playback gain at every later
// evaluation: 1 - (1 - decay) x max(1 - 0.4 gain, 0.25), with the decay 0
// for a RELEASE of 0 or less and 0.001^(INTERVAL / RELEASE) otherwise,
// RELEASE counting as 4000 above that.
TEST(EvoWorld, LosingWinnerFadesByItsReleaseFactor)
{
    struct Case {
        float release;
        float maxGainDb;
        float gain;
        float keeps;
        float soundAmplitude;
    };
    // RELEASE 5000 counts as 4000, so the decay is 0.001^(10 / 4000), about 0.98288. With a gain
    // of 1 the factor max(1 - 0.4, 0.25) is 0.6, and the share kept is 1 - 0.01712 x 0.6, about
    // 0.98973.
    const float slow = 1.0f - (1.0f - static_cast<float>(std::pow(0.001, 10.0 / 4000.0))) * 0.6f;
    // With a decay of 0, gain 1 keeps 1 - 0.6 = 0.4. Gain 2 would give 1 - 0.8 = 0.2, which the
    // lower limit raises to 0.25, so 0.75 is kept; 20 log10(2) dB is the MAX_GAIN that allows that
    // gain of 2.
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, 0.4f, 0.5f},
        {-20.0f, 20.0f * std::log10(2.0f), 2.0f, 0.75f, 0.25f},
        {5000.0f, 0.0f, 1.0f, slow, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "RELEASE " << c.release << ", gain " << c.gain);
        Network net;
        WorldConfig config;
        config.grains = 2;
        config.bands = {{1000.0f, 6.0f, 1.0f}, {3000.0f, 6.0f, 1.0f}};
        config.sensitivity = 99.0f;
        config.release = c.release;
        config.maxGainDb = c.maxGainDb;
        BuildWorld(net, config);
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        // The target sounds the first individual's band, then the second's,
        // a little louder than MAX_GAIN brings the individual, so the gain
        // is MAX_GAIN and the match still close.
        const int frames = 480 * 30;
        const int change = 480 * 10;
        // 0.52 is slightly more than either 0.5 x 1 or 0.25 x 2, so the gain wanted exceeds
        // MAX_GAIN and is held there. That makes the gains exact numbers that can be compared with
        // EXPECT_EQ.
        const Signal low = Sine(0.52, 1000.0, frames);
        const Signal high = Sine(0.52, 3000.0, frames);
        Signal target(static_cast<std::size_t>(frames));
        for (int t = 0; t < frames; ++t)
            target[static_cast<std::size_t>(t)] = t < change ? low[static_cast<std::size_t>(t)]
                                                             : high[static_cast<std::size_t>(t)];
        const Signals out = Render(
            net,
            Inputs(target,
                   {Sine(c.soundAmplitude, 1000.0, frames), Sine(c.soundAmplitude, 3000.0, frames)},
                   frames),
            InputCount(config), PlaneCount(config), frames);
        const Signal& first = out[static_cast<std::size_t>(EvalPlane(0))];
        const Signal& second = out[static_cast<std::size_t>(EvalPlane(1))];
        // The second individual's first positive gain marks the evaluation at which the first one
        // loses. The sample before still shows the full gain, and the sample at that index already
        // shows one step of fading.
        const auto lost = std::find_if(second.begin(), second.end(),
                                       [](float v) { return v > 0.0f; });
        ASSERT_NE(lost, second.end());
        std::size_t t = static_cast<std::size_t>(lost - second.begin());
        EXPECT_GT(t, static_cast<std::size_t>(change));
        EXPECT_EQ(first[t - 1], c.gain);
        float expected = c.gain;
        // EVAL holds its value between evaluations, so one look per 480 samples is enough. The
        // same factor applies at each step although the loser's gain shrinks, so the gain in the
        // formula is not its current one. For a share of 0.4 the values run 0.4, 0.16, 0.064,
        // 0.0256, 0.01024; the next, 0.0041, is below 0.005 and becomes exactly 0.
        for (; t < first.size(); t += 480) {
            expected *= c.keeps;
            if (expected < 0.005f) {
                EXPECT_EQ(first[t], 0.0f) << t;
                break;
            }
            EXPECT_FLOAT_EQ(first[t], expected) << t;
            EXPECT_EQ(second[t], c.gain) << t;
        }
    }
}

// The first evaluation stores the winner (its genes of the interval's
// start); the second gives them to the silent individual, which, as the
// one last re-seeded, then keeps them. A target that never exceeds the
// shelf's THRESHOLD stores nothing, and the silent individual gets new
// genes at every evaluation; so does a later shelf of that THRESHOLD,
// which replaces the first.
TEST(EvoWorld, ShelfStoresTheWinnerAndReseedsASilentIndividual)
{
    struct Case {
        const char* name;
        float thresholdDb;
        bool laterShelf;
        bool reseeded;
    };
    // The target's peak of 0.5 is about -6 dB: above a THRESHOLD of -40, below -3 and below the 0
    // of the later shelf. The third case has a first shelf that would store, so it fails unless
    // the later one takes its place.
    const Case cases[] = {{"stores", -40.0f, false, true},
                          {"above the target", -3.0f, false, false},
                          {"second shelf", -40.0f, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Network net;
        WorldConfig config;
        config.grains = 2;
        config.sensitivity = 99.0f;
        config.shelfSize = 10;
        config.shelfThresholdDb = c.thresholdDb;
        config.laterShelf = c.laterShelf;
        config.genes[0] = {0.0f, 0.0f, 1.0f, 10};
        BuildWorld(net, config);
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        const int frames = 480 * 6;
        // The empty second sound makes that individual silent, so it cannot win and takes its
        // genes from a redraw or from the shelf.
        const Signals out = Render(
            net, Inputs(Sine(0.5, 1000.0, frames), {Sine(0.5, 1000.0, frames), {}}, frames),
            InputCount(config), PlaneCount(config), frames);
        const Signal& winnerX = out[static_cast<std::size_t>(PosXPlane(0))];
        const Signal& silentX = out[static_cast<std::size_t>(PosXPlane(1))];
        if (c.reseeded) {
            // At 479 the shelf has nothing to give yet and the genes are redrawn; at 959 the
            // stored ones arrive. They equal the winner's first sample because the winner was
            // stored with the genes it began the interval with. The four later evaluations leave
            // them alone.
            EXPECT_EQ(Changes(silentX), std::vector<int>({479, 959}));
            EXPECT_EQ(silentX[959], winnerX[0]);
        } else {
            EXPECT_EQ(Changes(silentX), std::vector<int>({479, 959, 1439, 1919, 2399, 2879}));
        }
    }
}

// Many individuals and intervals with every feature on: every EVAL is 0 or
// within [0.005, MAX_GAIN], every gene stays in its range, and a redrawn
// gene in its levels, one level below the maximum.
TEST(EvoWorld, GainsAndRedrawnGenesStayInTheirBounds)
{
    // The cases cover PREMIUM and the shelf on and off, and SENSITIVITY above, at and below 0.
    struct Case {
        float premium;
        int shelfSize;
        float sensitivity;
    };
    const Case cases[] = {
        {0.0f, 0, 20.0f}, {10.0f, 10, 20.0f}, {1.0f, 30, -40.0f}, {0.0f, 10, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "PREMIUM " << c.premium << ", shelf " << c.shelfSize
                                        << ", SENSITIVITY " << c.sensitivity);
        Network net;
        WorldConfig config;
        config.grains = 6;
        config.bands = {{800.0f, 4.0f, 1.0f}, {2000.0f, 8.0f, 1.5f}, {5000.0f, 3.0f, 0.5f}};
        config.premium = c.premium;
        config.shelfSize = c.shelfSize;
        config.shelfThresholdDb = -40.0f;
        config.sensitivity = c.sensitivity;
        config.release = 300.0f;
        config.maxGainDb = 3.0f;
        // The fields are smoothing, minimum, maximum and number of levels. Ten levels over 0 to 1
        // are 0, 0.1 up to 0.9; a single level is the minimum, here -5; seven over 1 to 4 are 3/7
        // apart and end at 1 + 6 x 3/7, about 3.571.
        config.genes[0] = {50.0f, 0.0f, 1.0f, 10};
        config.genes[1] = {10.0f, -5.0f, 5.0f, 1};
        config.genes[4] = {0.0f, 1.0f, 4.0f, 7};
        BuildWorld(net, config);
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        const int frames = 480 * 40;
        Signals sounds;
        for (int k = 0; k < config.grains; ++k)
            sounds.push_back(Sine(0.1 + 0.1 * k, 600.0 + 700.0 * k, frames));
        // The second tone is switched on and off every 2400 samples, five intervals, so the best
        // match can change during the run and gains both rise and fade.
        Signal target = Sine(0.4, 800.0, frames);
        const Signal high = Sine(0.3, 2000.0, frames);
        for (int t = 0; t < frames; ++t)
            if ((t / 2400) % 2 == 1)
                target[static_cast<std::size_t>(t)] += high[static_cast<std::size_t>(t)];
        const Signals out = Render(net, Inputs(target, sounds, frames), InputCount(config),
                                   PlaneCount(config), frames);

        // 3 dB is a factor of about 1.4125; it must be computed in float like this, as the
        // comparison below allows no tolerance.
        const float maxGain = std::pow(10.0f, 3.0f / 20.0f);
        int audible = 0;
        for (int k = 0; k < config.grains; ++k) {
            SCOPED_TRACE(testing::Message() << "individual " << k);
            const Signal& eval = out[static_cast<std::size_t>(EvalPlane(k))];
            const Signal& x = out[static_cast<std::size_t>(PosXPlane(k))];
            const Signal& y = out[static_cast<std::size_t>(PosYPlane(k))];
            const Signal& amp = out[static_cast<std::size_t>(AmpPlane(k))];
            for (std::size_t t = 0; t < eval.size(); ++t) {
                ASSERT_TRUE(eval[t] == 0.0f || (eval[t] >= 0.005f && eval[t] <= maxGain))
                    << eval[t] << " at " << t;
                ASSERT_GE(x[t], 0.0f);
                ASSERT_LE(x[t], 1.0f);
                ASSERT_GE(y[t], -5.0f);
                ASSERT_LE(y[t], 5.0f);
                ASSERT_GE(amp[t], 1.0f);
                ASSERT_LE(amp[t], 4.0f);
                audible += eval[t] > 0.0f;
            }
            // Without a shelf, a gene that changed was redrawn: into its
            // levels, below the maximum by one level.
            if (c.shelfSize == 0) {
                // Starting genes are drawn from the whole range, maximum included, so the level
                // check begins at the first change. A plane that never changed gives its size,
                // which leaves the loop empty. A shelf could hand back a starting gene off the
                // levels, hence the restriction to cases without one.
                const auto after = [](const Signal& s) {
                    const std::vector<int> at = Changes(s);
                    return at.empty() ? s.size() : static_cast<std::size_t>(at.front());
                };
                for (std::size_t t = after(x); t < x.size(); ++t)
                    ASSERT_LE(x[t], 0.9f + 1e-6f) << t;
                for (std::size_t t = after(amp); t < amp.size(); ++t)
                    ASSERT_LE(amp[t], 1.0f + 6.0f * (3.0f / 7.0f) + 1e-5f) << t;
                for (std::size_t t = after(y); t < y.size(); ++t)
                    ASSERT_EQ(y[t], -5.0f) << "a single smoothed level redraws its minimum";
                // Makes sure the level checks above had something to examine.
                EXPECT_FALSE(Changes(x).empty());
            }
        }
        // No sound is promised for a SENSITIVITY of 0 or less; there only the bounds are checked.
        if (c.sensitivity > 0.0f) {
            EXPECT_GT(audible, 0);
        }
        for (const float v : out[kOutPlane])
            ASSERT_TRUE(std::isfinite(v));
    }
}

// ---------------------------------------------------------------------------
// Degenerate settings run to the end, finite and in range (and clean under
// the sanitizers).

TEST(EvoWorld, DegenerateSettingsStayBounded)
{
    // Holds its settings by value, so each case can be edited on its own and outlives the lambda
    // that made it.
    struct Case {
        const char* name;
        int rate;
        WorldConfig config;
        EvoBand band;
        bool silentTarget;
        bool silentIndividuals;
    };
    std::vector<Case> cases;
    // Starts each case from three individuals with a shelf and PREMIUM active, so that the odd
    // setting passes through those features too. The band is assigned after `edit`, so a band list
    // set inside `edit` would be lost.
    const auto add = [&](const char* name, int rate, EvoBand band, auto&& edit, bool silentTarget,
                         bool silentIndividuals) {
        Case c{name, rate, WorldConfig{}, band, silentTarget, silentIndividuals};
        c.config.grains = 3;
        c.config.shelfSize = 10;
        c.config.premium = 5.0f;
        c.config.shelfThresholdDb = -90.0f;
        edit(c.config);
        c.config.bands = {band};
        cases.push_back(c);
    };
    const EvoBand midBand{1000.0f, 4.0f, 1.0f};
    add(
        "RESO 0 everywhere", kRate, midBand,
        [](WorldConfig& c) {
            for (EvoGeneRange& g : c.genes)
                g = {30.0f, -1.0f, 1.0f, 0};
        },
        false, false);
    add(
        "RESO 1 without smoothing", kRate, midBand,
        [](WorldConfig& c) {
            for (EvoGeneRange& g : c.genes)
                g = {0.0f, -1.0f, 1.0f, 1};
        },
        false, false);
    add(
        "ranges of width 0, SMOOTH 100", kRate, midBand,
        [](WorldConfig& c) {
            for (EvoGeneRange& g : c.genes)
                g = {100.0f, 3.0f, 3.0f, 100000};
            // The speeds are put back to 0, as a fixed speed of 3 would carry the positions away
            // from their single allowed value and break the check at the end of the test.
            c.genes[2] = c.genes[3] = {100.0f, 0.0f, 0.0f, 100000};
        },
        false, false);
    add(
        "upside-down ranges", kRate, midBand,
        [](WorldConfig& c) {
            for (EvoGeneRange& g : c.genes)
                g = {20.0f, 2.0f, -2.0f, 7};
        },
        false, false);
    add(
        "silent target", kRate, midBand, [](WorldConfig&) {}, true, false);
    add(
        "silent individuals", kRate, midBand, [](WorldConfig&) {}, false, true);
    add(
        "both silent, no premium", kRate, midBand, [](WorldConfig& c) { c.premium = 0.0f; }, true,
        true);
    // A band period of 1 sample and an interval of 1 sample.
    add(
        "period 1 at 100 Hz", 100, {100.0f, 1.0f, 1.0f}, [](WorldConfig&) {}, false, false);
    // 48000 / 20000 is 2.4, which leaves a period of 2 whole samples.
    add(
        "period 2, box of 1", kRate, {20000.0f, 1.0f, 1.0f}, [](WorldConfig&) {}, false, false);
    add(
        "one individual", kRate, midBand, [](WorldConfig& c) { c.grains = 1; }, false, false);
    add(
        "SENSITIVITY beyond 99", kRate, midBand, [](WorldConfig& c) { c.sensitivity = 1e30f; },
        false, false);
    add(
        "negative RELEASE", kRate, midBand, [](WorldConfig& c) { c.release = -50.0f; }, false,
        false);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Network net(SharedEngine(), c.rate);
        BuildWorld(net, c.config);
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        // 5760 samples are 12 intervals at 48000 Hz. At 100 Hz an interval is a single sample, so
        // 200 samples already give far more evaluations.
        const int frames = c.rate == kRate ? 480 * 12 : 200;
        const double freq = c.rate == kRate ? 1000.0 : 25.0;
        Signals sounds;
        // Individuals 0 and 2 sound the target's frequency and individual 1 twice that, so there
        // are both matching and differing candidates.
        for (int k = 0; k < c.config.grains; ++k)
            sounds.push_back(c.silentIndividuals ? Signal(static_cast<std::size_t>(frames), 0.0f)
                                                 : Sine(0.5, freq * (1 + k % 2), frames));
        const Signal target = c.silentTarget ? Signal(static_cast<std::size_t>(frames), 0.0f)
                                             : Sine(0.5, freq, frames);
        // The target's timing follows the engine's rate, not 48000 Hz, but
        // any signal serves here.
        const Signals out = Render(net, Inputs(target, sounds, frames), InputCount(c.config),
                                   PlaneCount(c.config), frames);
        const float maxGain = std::pow(10.0f, c.config.maxGainDb / 20.0f);
        for (int k = 0; k < c.config.grains; ++k) {
            // The condition is also false for a value that is not a number, so this covers
            // finiteness as well.
            for (const float v : out[static_cast<std::size_t>(EvalPlane(k))])
                ASSERT_TRUE(v == 0.0f || (v >= 0.005f && v <= maxGain)) << v;
            // Positions and AMP are only required to be finite here: an upside-down range has no
            // proper bounds to test against.
            for (int p : {PosXPlane(k), PosYPlane(k), AmpPlane(k)})
                for (const float v : out[static_cast<std::size_t>(p)])
                    ASSERT_TRUE(std::isfinite(v));
        }
        for (const float v : out[kOutPlane])
            ASSERT_TRUE(std::isfinite(v));
        // A range of width 0 leaves one possible value, which smoothing and twelve evaluations
        // must reproduce exactly.
        if (c.config.genes[0].min == c.config.genes[0].max) {
            EXPECT_EQ(out[static_cast<std::size_t>(PosXPlane(0))].back(), c.config.genes[0].min);
        }
    }
}

// A FEEDBACK that is infinite or not a number leaves the other individuals
// and OUT as they were: an individual without a gain adds nothing.
TEST(EvoWorld, BrokenIndividualSoundsDoNotReachOut)
{
    Network net;
    WorldConfig config;
    config.grains = 2;
    config.sensitivity = 99.0f;
    BuildWorld(net, config);
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
    const int frames = 480 * 8;
    // Infinity on even samples and not-a-number on odd ones, so whichever sample is read is
    // unusable.
    Signal broken(static_cast<std::size_t>(frames), std::numeric_limits<float>::infinity());
    for (int t = 1; t < frames; t += 2)
        broken[static_cast<std::size_t>(t)] = std::numeric_limits<float>::quiet_NaN();
    const Signals out = Render(
        net, Inputs(Sine(0.5, 1000.0, frames), {Sine(0.5, 1000.0, frames), broken}, frames),
        InputCount(config), PlaneCount(config), frames);
    // EVAL must be exactly 0 throughout, and a gain of 0 alone does not protect OUT: 0 times
    // infinity is not a number. The sound has to be left out of the sum, which the finite OUT
    // below confirms.
    EXPECT_EQ(out[static_cast<std::size_t>(EvalPlane(1))], Signal(frames, 0.0f));
    EXPECT_GT(out[static_cast<std::size_t>(EvalPlane(0))].back(), 0.0f);
    for (const float v : out[kOutPlane])
        ASSERT_TRUE(std::isfinite(v));
}

// ---------------------------------------------------------------------------
// Generators

WorldConfig GeneWorld()
{
    // X, Y and AMP have different ranges, so genes drawn in the wrong order would show. The X
    // speed of up to 4800 per second is at most 0.1 per sample, large enough to be seen after one
    // step, and Y stays still.
    WorldConfig c;
    c.grains = 3;
    c.genes[0] = {0.0f, 0.0f, 1.0f, 10};
    c.genes[1] = {0.0f, 10.0f, 20.0f, 10};
    c.genes[2] = {0.0f, -4800.0f, 4800.0f, 10};
    c.genes[3] = {0.0f, 0.0f, 0.0f, 10};
    c.genes[4] = {0.0f, 1.0f, 4.0f, 10};
    return c;
}

// The first sample's outputs against genes drawn from the reference
// generator: X, Y and AMP as drawn, X after one step of its speed.
void ExpectStartingGenes(const Signals& out, const WorldConfig& c, ReferenceRandom& random)
{
    // The draws go gene by gene and, within a gene, individual by individual: all X first, then
    // all Y, the two speeds and AMP. Three individuals use 15 draws. The generator is passed by
    // reference, so the next call expects draws 16 to 30.
    std::vector<std::vector<float>> genes(5);
    for (int g = 0; g < 5; ++g) {
        const EvoGeneRange& r = c.genes[static_cast<std::size_t>(g)];
        float lo = r.min;
        float hi = r.max;
        // Speeds are given per second and used per sample. The limits are divided before the draw
        // is scaled; dividing the result instead could round differently and fail the exact
        // comparisons below.
        if (g == 2 || g == 3) {
            lo = lo / static_cast<float>(kRate);
            hi = hi / static_cast<float>(kRate);
        }
        // The Y speed has a range of 0 but still takes its draws; skipping them would shift every
        // AMP value.
        for (int k = 0; k < c.grains; ++k)
            genes[static_cast<std::size_t>(g)].push_back(random.Draw() * (hi - lo) + lo);
    }
    for (int k = 0; k < c.grains; ++k) {
        SCOPED_TRACE(testing::Message() << "individual " << k);
        const std::size_t i = static_cast<std::size_t>(k);
        EXPECT_EQ(out[static_cast<std::size_t>(PosXPlane(k))][0], genes[0][i] + genes[2][i]);
        EXPECT_EQ(out[static_cast<std::size_t>(PosYPlane(k))][0], genes[1][i] + genes[3][i]);
        EXPECT_EQ(out[static_cast<std::size_t>(AmpPlane(k))][0], genes[4][i]);
    }
}

TEST(EvoWorld, FreshLibraryDrawsItsStartingGenesAndPreparingAgainContinues)
{
    FreshEngine fresh("genes");
    ReferenceRandom random;
    const WorldConfig c = GeneWorld();
    Network net(fresh.Library());
    BuildWorld(net, c);
    for (int preparation = 0; preparation < 3; ++preparation) {
        SCOPED_TRACE(testing::Message() << "preparation " << preparation);
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        // A single sample ends long before the first evaluation, so no redraw disturbs the count
        // of draws. Each further preparation must go on where the last stopped, not start again
        // from the seed.
        ExpectStartingGenes(Render(net, {}, InputCount(c), PlaneCount(c), 1), c, random);
        ASSERT_EQ(net.Api().StopDSP(), 0);
    }
}

TEST(EvoWorld, OneThreadGivesTheSameOutputInTwoFreshLibraries)
{
    // With one thread the draws are taken in a fixed order. More threads could hand them out
    // differently, and these genes have real ranges, so the output would then differ between runs.
    const TeamSize oneThread(1);
    WorldConfig c = GeneWorld();
    c.grains = 5;
    c.shelfSize = 10;
    c.premium = 10.0f;
    c.bands = {{1000.0f, 4.0f, 1.0f}, {2500.0f, 6.0f, 1.0f}};
    const int frames = 480 * 12;
    Signals sounds;
    for (int k = 0; k < c.grains; ++k)
        sounds.push_back(Sine(0.2 + 0.05 * k, 700.0 + 450.0 * k, frames));
    const Signals in = Inputs(Sine(0.5, 1000.0, frames), sounds, frames);

    Signals runs[2];
    for (int i = 0; i < 2; ++i) {
        // The first copy is gone before the second is loaded, and each starts from the seed, so
        // equal output depends on nothing kept between runs.
        FreshEngine fresh("run" + std::to_string(i));
        Network net(fresh.Library());
        BuildWorld(net, c);
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        runs[i] = Render(net, in, InputCount(c), PlaneCount(c), frames);
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Guards against two equal but silent runs.
    EXPECT_NE(runs[0][kOutPlane], Signal(frames, 0.0f));
}

// ---------------------------------------------------------------------------
// Team sizes and allocation

// A world large enough for every loop to fork, every gene with MIN = MAX, so
// the order in which forked genes take their draws changes nothing.
void BuildLargeWorld(Network& net)
{
    constexpr int kGrains = 1022;
    constexpr int kOscillators = 8;
    std::vector<int> oscillators;
    // 500 to 3650 Hz in steps of 450, the same frequencies as the eight bands below, so each band
    // has individuals that sound it.
    for (int i = 0; i < kOscillators; ++i)
        oscillators.push_back(net.MakeSine(500.0f + 450.0f * static_cast<float>(i)));
    const int world = net.Make(L"EVO_WORLD");
    net.Set(world, L"PREMIUM", 10.0f);
    net.Base(world, L"SENSITIVITY", 30.0f);
    net.Base(world, L"RELEASE", 200.0f);
    net.Patch(oscillators[1], L"OUTPUT", world, L"SOURCE", 0.7f);
    for (const wchar_t* reso : {L"X_RESO", L"Y_RESO", L"SPD_X_RESO", L"SPD_Y_RESO", L"AMP_RESO"})
        net.SetInt(world, reso, 16000);
    // X is pinned to 0.25 while its smoothing and 16000 levels stay in force, so the redraw work
    // is still done but can yield only one value.
    net.Set(world, L"X_MIN", 0.25f);
    net.Set(world, L"X_MAX", 0.25f);
    net.Set(world, L"X_SMOOTH", 50.0f);
    for (int b = 0; b < 8; ++b) {
        const int band = net.Make(L"FREQ_BAND");
        net.Set(band, L"FREQ", 500.0f + 450.0f * static_cast<float>(b));
        net.Set(band, L"WIDTH", 3.0f);
        net.Append(world, band);
    }
    const int shelf = net.Make(L"BOOKSHELF");
    net.SetInt(shelf, L"SIZE", 2000);
    net.Append(world, shelf);
    const int send = net.Make(L"AUDIO_SEND");
    net.Patch(world, L"OUT", send, L"SEND");
    const int evals = net.Make(L"AUDIO_SEND");
    for (int k = 0; k < kGrains; ++k) {
        const int grain = net.Make(L"EVO_GRAIN");
        net.Append(world, grain);
        // The pitch repeats every 8 individuals and the level every 5, giving 40 different sounds
        // before the pattern starts again at individual 40.
        net.Patch(oscillators[static_cast<std::size_t>(k % kOscillators)], L"OUTPUT", grain,
                  L"FEEDBACK", 0.2f + 0.1f * static_cast<float>(k % 5));
        // All EVAL outputs share one send, each with its own amount from 1 to 1022, so a gain that
        // moves to another individual changes the signal.
        net.Patch(grain, L"EVAL", evals, L"SEND", 1.0f + static_cast<float>(k));
    }
}

TEST(EvoWorld, TeamSizeChangesNothingWhenEveryGeneHasOneValue)
{
    // Two evaluations; every sample forks, which a busy machine makes slow.
    const int frames = 480 * 2 + 40;
    Signal reference;
    for (const int threads : {1, 2}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const TeamSize team(threads);
        // A fresh library per team size starts both runs from the same generator state; a shared
        // one would carry draws over from the first run.
        FreshEngine fresh("team" + std::to_string(threads));
        Network net(fresh.Library());
        BuildLargeWorld(net);
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        // Plane 1 is the weighted mix of all gains, which reveals a different winner more directly
        // than OUT. The world is fed by oscillators and has no receives, so no input is given.
        const Signal out = Render(net, {}, 0, 2, frames)[1];
        if (reference.empty()) {
            reference = out;
            EXPECT_NE(reference, Signal(frames, 0.0f));
        } else {
            EXPECT_EQ(out, reference);
        }
    }
}

TEST(EvoWorld, RendersWithoutAllocating)
{
    // `large` switches to BuildLargeWorld, which ignores the settings and has just two output
    // planes.
    struct Case {
        const char* name;
        float premium;
        int threads;
        bool large;
    };
    const Case cases[] = {{"plain", 0.0f, 1, false},
                          {"premium", 10.0f, 1, false},
                          {"premium, 2 threads", 10.0f, 2, false},
                          {"large, forked", 10.0f, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TeamSize team(c.threads);
        Network net;
        WorldConfig config;
        config.grains = 4;
        config.premium = c.premium;
        config.shelfSize = 10;
        config.genes[0] = {50.0f, 0.0f, 1.0f, 100};
        int outputs = PlaneCount(config);
        if (c.large) {
            BuildLargeWorld(net);
            outputs = 2;
        } else {
            BuildWorld(net, config);
        }
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        const int frames = kBlock;
        // Five planes: the target and four individuals. The sine runs on from one plane into the
        // next, so each starts at a different phase.
        Signal in(static_cast<std::size_t>(frames) * 5);
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<float>(std::sin(0.13 * static_cast<double>(i)));
        // A first block starts the team outside the count.
        const int blocks = c.large ? 4 : 12;
        EXPECT_EQ(RenderCountingAllocations(net, in, outputs, frames, blocks, 1).allocations, 0u);
    }
}

} // namespace
