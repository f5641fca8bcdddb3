// A float WAV file with NaN and infinities in it, loaded by the host's
// reader and played by a real effect as a play run plays it: it must sound
// exactly as the same file with zeros there. One such sample used to reach
// the delay forest's feedback and silence it for the rest of the run. The
// render tool reads its sources the same way, so it renders what the
// program plays.

#include "EffectRender.h"
#include "platform/WideText.h"
#include "support/FileContents.h"
#include "support/ShellCommand.h"
#include "support/TempFolder.h"
#include "support/WavFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <numbers>

namespace {

namespace fs = std::filesystem;

constexpr int kDelayForest = 15;
constexpr int kFileRateHz = 44100;

bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

double Rms(const std::vector<float>& samples, std::size_t from)
{
    double sum = 0.0;
    for (std::size_t i = from; i < samples.size(); ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(samples.size() - from));
}

// A second of a 440 Hz tone at 44100 Hz as a float file: "damaged.wav"
// with NaN, +inf and -inf a quarter, a half and three quarters of a second
// in, and "zeroed.wav" with zeros there.
void WriteDamagedAndZeroedTones(const TempFolder& folder)
{
    std::vector<double> tone(kFileRateHz);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5
                  * std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / kFileRateHz);
    std::vector<double> damaged = tone;
    std::vector<double> zeroed = tone;
    const std::size_t places[] = {kFileRateHz / 4, kFileRateHz / 2, 3 * kFileRateHz / 4};
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (std::size_t k = 0; k < std::size(places); ++k) {
        damaged[places[k]] = bad[k];
        zeroed[places[k]] = 0.0;
    }
    WriteFile(folder / "damaged.wav", PlainWav(3, 1, kFileRateHz, 32, damaged));
    WriteFile(folder / "zeroed.wav", PlainWav(3, 1, kFileRateHz, 32, zeroed));
}

TEST(FileSourceRun, NaNAndInfinitiesInAFloatFileSoundAsZeros)
{
    TempFolder folder;
    WriteDamagedAndZeroedTones(folder);

    PluginLibrary plugin;
    ASSERT_EQ(plugin.Initialize(), 0) << platform::ToUtf8(plugin.LastErrorText());
    RenderJob job;
    job.effect = kDelayForest;
    job.frames = 5 * kRenderRateHz / 2;
    job.mouse.push_back({0, MouseEvent::Type::Move, 0.5f, 0.5f});
    job.source1 = WavSource((folder / "damaged.wav").string(), false);
    const RenderResult fromDamaged = Render(plugin, job);
    job.source1 = WavSource((folder / "zeroed.wav").string(), false);
    const RenderResult fromZeroed = Render(plugin, job);
    ASSERT_EQ(fromDamaged.prepareResult, 0) << platform::ToUtf8(fromDamaged.error);
    ASSERT_EQ(fromZeroed.prepareResult, 0) << platform::ToUtf8(fromZeroed.error);

    EXPECT_EQ(fromDamaged.nonFinite, 0u);
    EXPECT_TRUE(SameBits(fromDamaged.left, fromZeroed.left));
    EXPECT_TRUE(SameBits(fromDamaged.right, fromZeroed.right));
    // Still sounding in the last second, long after the first bad sample.
    const std::size_t lastSecond = fromDamaged.left.size() - kRenderRateHz;
    EXPECT_GT(Rms(fromDamaged.left, lastSecond), 1e-3);
    EXPECT_GT(Rms(fromDamaged.right, lastSecond), 1e-3);
}

TEST(FileSourceRun, TheRenderToolPlaysADamagedFileAsTheProgramDoes)
{
    TempFolder folder;
    WriteDamagedAndZeroedTones(folder);
    // The tool is built beside the tests.
    const fs::path tool = fs::read_symlink("/proc/self/exe").parent_path() / "render_effect";
    std::string printed[2];
    const char* const names[2] = {"damaged", "zeroed"};
    for (int k = 0; k < 2; ++k) {
        const std::string name = names[k];
        printed[k] = CommandOutput(Quoted(tool.string()) + " --effect "
                                   + std::to_string(kDelayForest)
                                   + " --seconds 2.5 --move 0:0.5,0.5 --source1 "
                                   + Quoted((folder / (name + ".wav")).string()) + " --out "
                                   + Quoted((folder / (name + "-out.wav")).string()));
        EXPECT_NE(printed[k].find("non-finite 0"), std::string::npos) << printed[k];
    }
    EXPECT_EQ(printed[0], printed[1]);
    // The samples, from the data chunk on: the writer stamps its header with
    // the time.
    const auto samples = [&](const char* name) {
        const std::string file = FileContents(folder / (std::string(name) + "-out.wav"));
        const std::size_t data = file.find("data");
        return data == std::string::npos ? std::string() : file.substr(data);
    };
    const std::string rendered = samples("damaged");
    EXPECT_GT(rendered.size(), 8u * 2 * kRenderRateHz);
    EXPECT_TRUE(rendered == samples("zeroed"));
}

} // namespace
