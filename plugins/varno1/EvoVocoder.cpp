// The two evolutionary vocoders: source 1 (the model) is the target of
// three (vocals) or two (percussion) evolutionary worlds, each listening in
// its own bands; every individual sounds as two snippets of source 2 (the
// material) read where its genes X and Y point, so the population drifts
// towards imitating the model with the material. Each world's sound is
// shaped by an FFT filter for its range and the filtered worlds meet in one
// compressor. Mouse x sets how hard the worlds select, mouse y how long the
// winners keep sounding.

#include "BuildingStages.h"
#include "EffectBuilders.h"
#include "EvoWorldStage.h"
#include "MaterialSpan.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>

using dorve::DSPEngineClient;

namespace {

constexpr int kMaxWorlds = 3;

// One world's output filter: gains in dB at ascending frequencies, and the
// gain with which it enters the output compressor.
struct WorldFilter {
    std::span<const float> freqHz;
    std::span<const float> gainDb;
    float outputGain;
};

struct EvoVocoderSetting {
    std::array<int, 3> grains; // by load
    int worlds;
    float intervalMs;
    float initialStepMs; // world w starts its first interval w steps early
    float premiumDecayMs;
    float fileModelGain;
    int positionReso;
    GeneRange speed; // SPD_X and SPD_Y alike
    int shelfSize;
    std::array<std::span<const FreqBandSetup>, kMaxWorlds> bands;
    std::array<WorldFilter, kMaxWorlds> filters;
};

constexpr CompressorSettings kModelComp = {-18.0f, 10.0f, 0, 0, 3.0f, 30.0f, 2.0f};
constexpr CompressorSettings kOutputComp = {-10.0f, 10.0f, 0, 1, 3.0f, 30.0f, 1.0f};
constexpr float kLiveInputGain = 4.0f;
constexpr float kLiveModelGain = 1.0f;
constexpr float kShelfThresholdDb = -40.0f;

constexpr FreqBandSetup kVocalBands0[] = {
    {400.0f, 3.0f, 1.0f}, {900.0f, 4.0f, 1.0f}, {1200.0f, 4.0f, 1.5f}};
constexpr FreqBandSetup kVocalBands1[] = {
    {2000.0f, 8.0f, 1.0f}, {3000.0f, 8.0f, 1.0f}, {4000.0f, 8.0f, 1.0f}};
constexpr FreqBandSetup kVocalBands2[] = {{6000.0f, 6.0f, 1.0f}, {11000.0f, 3.0f, 1.5f}};
constexpr FreqBandSetup kDrumBands0[] = {
    {300.0f, 4.0f, 1.0f}, {1000.0f, 5.0f, 1.0f}, {2000.0f, 5.0f, 1.0f}};
constexpr FreqBandSetup kDrumBands1[] = {
    {4000.0f, 5.0f, 1.0f}, {7000.0f, 5.0f, 1.0f}, {12000.0f, 3.0f, 1.0f}};

constexpr float kVocalFreq0[] = {122.0f, 200.0f, 850.0f, 855.0f, 1000.0f, 1505.0f};
constexpr float kVocalGain0[] = {-60.0f, 0.0f, -1.0f, -6.0f, -7.0f, -30.0f};
constexpr float kVocalFreq1[] = {1000.0f, 1505.0f, 4500.0f, 5005.0f};
constexpr float kVocalGain1[] = {-24.0f, 0.0f, 0.0f, -24.0f};
constexpr float kVocalFreq2[] = {4500.0f, 5000.0f, 10000.0f, 19005.0f};
constexpr float kVocalGain2[] = {-30.0f, 0.0f, 0.0f, -6.0f};
constexpr float kDrumFreq0[] = {20.0f, 40.0f, 200.0f, 400.0f, 4000.0f, 5000.0f};
constexpr float kDrumGain0[] = {-60.0f, 0.0f, 0.0f, -6.0f, -6.0f, -36.0f};
constexpr float kDrumFreq1[] = {4000.0f, 5000.0f};
constexpr float kDrumGain1[] = {-24.0f, 0.0f};

constexpr EvoVocoderSetting kVocal = {
    {32, 48, 96},
    3,
    25.0f,
    6.0f,
    265.0f,
    1.0f,
    12000,
    {10.0f, 500.0f, 1210.0f, 48},
    120,
    {kVocalBands0, kVocalBands1, kVocalBands2},
    {WorldFilter{kVocalFreq0, kVocalGain0, 3.0f}, WorldFilter{kVocalFreq1, kVocalGain1, 3.0f},
     WorldFilter{kVocalFreq2, kVocalGain2, 0.9f * 3.0f}},
};

constexpr EvoVocoderSetting kPercussion = {
    {36, 56, 96},
    2,
    15.0f,
    8.0f,
    165.0f,
    0.5f,
    15000,
    {10.0f, 300.0f, 1510.0f, 51},
    30,
    {kDrumBands0, kDrumBands1, {}},
    {WorldFilter{kDrumFreq0, kDrumGain0, 3.0f}, WorldFilter{kDrumFreq1, kDrumGain1, 0.75f * 3.0f},
     WorldFilter{}},
};

// The model's signal: a file player, or the live pair of source 1 through
// its compressor.
struct Model {
    PropRef signal;
    float sourceGain;
    std::optional<ObjectPair> livePair;
};

Model MakeModel(DSPEngineClient& engine, const BuildParams& p, const EvoVocoderSetting& s)
{
    if (p.table1 != nullptr) {
        // No object raises trigger 5: the model loops from start to end.
        const CalcObjectHandle player = MakeFilePlayer(engine, p.table1, p.table1Frames,
                                                       p.table1Rate, 2200.0f, 5);
        return {player[L"OUTPUT"], s.fileModelGain, std::nullopt};
    }
    const ObjectPair live = MakeLivePair(engine);
    const CalcObjectHandle c1 = MakeCompressor(engine, kModelComp);
    const CalcObjectHandle e1 = MakeCompElement(engine, c1);
    e1[L"INPUT"].Connect(kLiveInputGain * live.left[L"RECEIVE"]
                         + kLiveInputGain * live.right[L"RECEIVE"]);
    return {e1[L"OUTPUT"], kLiveModelGain, live};
}

// The material's table: source 2's file, or a ring recording its live
// input, and its length.
struct Material {
    CalcObjectHandle table;
    double lengthMs;
};

Material MakeMaterial(DSPEngineClient& engine, const BuildParams& p,
                      const std::optional<ObjectPair>& modelPair)
{
    if (p.table2 != nullptr) {
        const CalcObjectHandle m = CalcObjectHandle::Make(engine, L"WAVETABLE");
        m.SetValueBulkFloat(L"TABLE", p.table2, p.table2Frames);
        m[L"SAMPLING_RATE"].SetInt(p.table2Rate);
        m[L"ACCURACY"].SetInt(0);
        return {m, FileLengthMs(p.table2Frames, p.table2Rate)};
    }
    const CalcObjectHandle c2 = MakeCompressor(engine, kModelComp);
    const CalcObjectHandle e2 = MakeCompElement(engine, c2);
    const ObjectPair live = SecondLivePair(engine, modelPair, p.noSecondLiveInput);
    e2[L"INPUT"].Connect(kLiveInputGain * live.left[L"RECEIVE"]
                         + kLiveInputGain * live.right[L"RECEIVE"]);
    const CalcObjectHandle m = CalcObjectHandle::Make(engine, L"WAVETABLE_REC");
    m[L"BUF_SIZE"].SetFloat(static_cast<float>(kRecordedMaterialMs));
    m[L"MASK_TIME"].SetFloat(20.0f);
    m[L"ACCURACY"].SetInt(0);
    m[L"INPUT"].Connect(e2[L"OUTPUT"]);
    return {m, kRecordedMaterialMs};
}

void BuildEvoVocoder(const BuildParams& p, DSPEngineClient& engine, const EvoVocoderSetting& s)
{
    const int grains = s.grains[static_cast<std::size_t>(p.processingLoad)];
    const int fftSize = p.processingLoad == 2 ? 2 : 1;

    // Its triggers 1 and 2 reach no object of this network.
    MakeClick(engine, 1, 2);
    const CalcObjectHandle mx = MakeCoord(engine, 0);
    const CalcObjectHandle my = MakeCoord(engine, 1);
    const ObjectPair send = MakeOutputPair(engine);

    const Model model = MakeModel(engine, p, s);
    const Material material = MakeMaterial(engine, p, model.livePair);
    const MaterialSpan span = MaterialSpanOf(material.lengthMs);

    const CalcObjectHandle co = MakeCompressor(engine, kOutputComp);
    const CalcObjectHandle eo = MakeCompElement(engine, co);
    send.left[L"SEND"].Connect(eo[L"OUTPUT"]);
    send.right[L"SEND"].Connect(eo[L"OUTPUT"]);

    EvoWorldSetup setup = {
        s.intervalMs,
        0.0f,
        0.0f,
        0.0f,
        s.premiumDecayMs,
        {80.0f, span.xMin, span.xMax, s.positionReso},
        {80.0f, span.yMin, span.yMax, s.positionReso},
        s.speed,
        s.speed,
        {10.0f, 1.0f, 4.0f, 10},
    };
    std::array<CalcObjectHandle, kMaxWorlds> worlds;
    for (int w = 0; w < s.worlds; ++w) {
        const std::size_t wi = static_cast<std::size_t>(w);
        const WorldFilter& filter = s.filters[wi];
        const CalcObjectHandle fw = CalcObjectHandle::Make(engine, L"FFT_FILTER");
        const CalcObjectHandle gw = MakeChild(engine, L"FFT_ELEMENT", fw);
        fw[L"FFT_SIZE"].SetInt(fftSize);
        gw.SetValueBulkFloat(L"FREQ", filter.freqHz.data(), static_cast<int>(filter.freqHz.size()));
        gw.SetValueBulkFloat(L"GAIN", filter.gainDb.data(), static_cast<int>(filter.gainDb.size()));
        eo[L"INPUT"].Connect(filter.outputGain * gw[L"OUTPUT"]);

        setup.initialTimeMs = s.initialStepMs * static_cast<float>(w);
        const CalcObjectHandle ew = MakeEvoWorld(engine, setup);
        ew[L"RELEASE"].Connect(1800.0f * my[L"POS"] + 20.0f);
        ew[L"SENSITIVITY"].Connect(198.0f * mx[L"POS"] - 99.0f);
        ew[L"SOURCE"].Connect(model.sourceGain * model.signal);
        fw[L"INPUT"].Connect(ew[L"OUT"]);
        AddBandsAndShelf(engine, ew, s.bands[wi], {s.shelfSize, kShelfThresholdDb});
        worlds[wi] = ew;
    }

    // Individuals are dealt to the worlds in turn; each hears the sum of
    // its two snippets.
    for (int i = 0; i < grains; ++i) {
        const CalcObjectHandle g = MakeChild(engine, L"EVO_GRAIN",
                                             worlds[static_cast<std::size_t>(i % s.worlds)]);
        const CalcObjectHandle ra = MakeChild(engine, L"WAVE_READER", material.table);
        ra[L"POSITION"].Connect(g[L"POS_X"]);
        g[L"FEEDBACK"].Connect(ra[L"OUTPUT"]);
        const CalcObjectHandle rb = MakeChild(engine, L"WAVE_READER", material.table);
        rb[L"POSITION"].Connect(g[L"POS_Y"]);
        g[L"FEEDBACK"].Connect(rb[L"OUTPUT"]);
    }
}

} // namespace

void BuildEvoVocoderVocal(BuildParams p, DSPEngineClient* client, int)
{
    BuildEvoVocoder(p, *client, kVocal);
}

void BuildEvoVocoderPercussion(BuildParams p, DSPEngineClient* client, int)
{
    BuildEvoVocoder(p, *client, kPercussion);
}
