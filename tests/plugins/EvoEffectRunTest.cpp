// The evolutionary vocoders and the evolutionary theremin played as the
// host plays them: silence from a silent material, sound from a voice-like
// or noisy one, and the theremin's voices drawn to the probe's pitch.

#include "PluginSuite.h"

#include "plugins/varno1/EffectIndex.h"
#include "tests/support/TeamSize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kVocal = effect_row::kEvoVocoderVocal,
              kPercussion = effect_row::kEvoVocoderPercussion, kTheremin = effect_row::kEvoTheremin;

// A sung vowel: harmonics of a 140 Hz voice with a slight vibrato, shaped
// by formants near 700, 1200 and 2600 Hz, in syllables four times a second.
float VoiceLike(int, long frame)
{
    const double t = static_cast<double>(frame) / 44100.0;
    const double phase = 2.0 * std::numbers::pi
                         * (140.0 * t + 0.8 * std::sin(2 * std::numbers::pi * 5.0 * t));
    double sum = 0.0;
    for (int h = 1; h * 140 < 8000; ++h) {
        const double f = 140.0 * h;
        double formants = 0.0;
        for (const double centre : {700.0, 1200.0, 2600.0})
            formants += 1.0 / (1.0 + std::pow((f - centre) / 150.0, 2.0));
        sum += formants * std::sin(h * phase) / std::sqrt(static_cast<double>(h));
    }
    const double syllable = std::pow(std::sin(std::numbers::pi * 4.0 * t), 2.0);
    return static_cast<float>(sum * syllable);
}

enum class Material { Silent, Voice, Noise };

struct Case {
    int effect;
    int load;
    Material material;
};

std::string Name(Material m)
{
    return m == Material::Silent ? "Silent" : m == Material::Voice ? "Voice" : "Noise";
}

void PrintTo(const Case& c, std::ostream* os)
{
    *os << "effect " << c.effect << ", load " << c.load << ", " << Name(c.material) << " material";
}

class EvoEffectRun : public PluginSuite<Case> { };

Source MaterialFile(Material m)
{
    switch (m) {
    case Material::Silent:
        return FileSource(3 * 44100, 44100, 1, Silence());
    case Material::Voice:
        return FileSource(3 * 44100, 44100, 1, VoiceLike);
    default:
        return FileSource(3 * 44100, 44100, 1, Noise(5));
    }
}

// The material is source 2 of the vocoders, whose model is a live voice,
// and the theremin's only source.
TEST_P(EvoEffectRun, SoundsOnlyWithASoundingMaterial)
{
    const Case& c = GetParam();
    RenderJob job;
    job.effect = c.effect;
    job.load = c.load;
    job.frames = 2 * kRenderRateHz;
    if (c.effect == kTheremin) {
        job.source1 = MaterialFile(c.material);
    } else {
        job.source1 = LiveSource(VoiceLike);
        job.source2 = MaterialFile(c.material);
    }
    job.mouse.push_back({0, MouseEvent::Type::Move, 0.7f, 0.3f});
    const RenderResult r = Render(*plugin, job);
    ASSERT_EQ(r.prepareResult, 0) << r.error;
    EXPECT_EQ(r.nonFinite, 0u);
    if (c.material == Material::Silent)
        EXPECT_EQ(r.peak, 0.0f);
    else
        EXPECT_GT(r.rms, 1e-3);
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (const int effect : {kVocal, kPercussion, kTheremin})
        for (int load = 0; load <= 2; ++load)
            for (const Material m : {Material::Silent, Material::Voice, Material::Noise})
                cases.push_back({effect, load, m});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Materials, EvoEffectRun, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             const Case& c = info.param;
                             return "Effect" + std::to_string(c.effect) + "_Load"
                                    + std::to_string(c.load) + "_" + Name(c.material);
                         });

// Ten minutes at 96000 Hz: frames × 1000 does not fit 32 bits, and the
// individuals still read inside the material.
TEST(EvoVocoder, PlaysATenMinuteMaterial)
{
    PluginLibrary plugin;
    ASSERT_EQ(plugin.Initialize(), 0) << plugin.LastErrorText();
    RenderJob job;
    job.effect = kVocal;
    job.load = 1;
    job.frames = kRenderRateHz;
    job.source1 = LiveSource(VoiceLike);
    job.source2 = FileSource(10 * 60 * 96000, 96000, 1, Noise(5));
    const RenderResult r = Render(plugin, job);
    ASSERT_EQ(r.prepareResult, 0) << r.error;
    EXPECT_EQ(r.nonFinite, 0u);
    EXPECT_GT(r.rms, 1e-3);
}

// The strongest frequency between `loHz` and `hiHz` (1 Hz steps) in the
// sum of both channels over their last `frames` frames.
double PeakFrequency(const RenderResult& r, std::size_t frames, int loHz, int hiHz)
{
    const std::size_t start = r.left.size() - frames;
    double bestPower = -1.0;
    int bestHz = 0;
    for (int hz = loHz; hz <= hiHz; ++hz) {
        const double w = 2.0 * std::numbers::pi * hz / kRenderRateHz;
        const double coeff = 2.0 * std::cos(w);
        double s1 = 0.0, s2 = 0.0;
        for (std::size_t i = start; i < r.left.size(); ++i) {
            const double s0 = static_cast<double>(r.left[i]) + static_cast<double>(r.right[i])
                              + coeff * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            bestHz = hz;
        }
    }
    return bestHz;
}

// A 440 Hz sine plays at the base pitch, so a voice whose gene X is f
// sounds 0.1·f − 500 Hz: 300 Hz at the probe's lowest 8000 Hz, 700 Hz at
// its highest 12000 Hz. After three seconds the strongest voice sounds
// the probe's pitch. (Near a fifth and four fifths of the way the two
// bands cannot tell the probe from a tone an octave's harmonic away, and
// the population may settle there; those positions are left out.)
TEST(EvoTheremin, VoicesFollowTheProbe)
{
    PluginLibrary plugin;
    ASSERT_EQ(plugin.Initialize(), 0) << plugin.LastErrorText();
    const TeamSize oneThread(1);
    const Source sine = FileSource(kRenderRateHz, kRenderRateHz, 1, [](int, long frame) {
        return static_cast<float>(
            std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(frame) / kRenderRateHz));
    });
    double previousHz = 0.0;
    for (const float x : {0.1f, 0.4f, 0.6f, 0.9f}) {
        SCOPED_TRACE(x);
        RenderJob job;
        job.effect = kTheremin;
        job.load = 1;
        job.frames = 3 * kRenderRateHz;
        job.source1 = sine;
        job.mouse.push_back({0, MouseEvent::Type::Move, x, 0.0f});
        const RenderResult r = Render(plugin, job);
        ASSERT_EQ(r.prepareResult, 0) << r.error;
        const double probeHz = 8000.0 + 4000.0 * static_cast<double>(x);
        const double peakHz = PeakFrequency(r, kRenderRateHz, 250, 750);
        EXPECT_NEAR(peakHz, 0.1 * probeHz - 500.0, 15.0);
        EXPECT_GT(peakHz, previousHz);
        previousHz = peakHz;
    }
}

} // namespace
