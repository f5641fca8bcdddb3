// The JACK driver's channels on the desktop's sound server: inside a
// private PipeWire session (pipewire_session.sh), two more sinks whose
// descriptions share their first 40 characters, so that PipeWire's JACK
// names of their ports agree far beyond a channel name's 31 bytes. Every
// output channel still has a name of its own, and a run on either sink's
// channels plays into that sink alone, as its monitor shows.

#include "host/devices/AsioDriverList.h"
#include "host/devices/AsioHost.h"
#include "host/devices/CASIOOut.h"
#include "support/ActiveEngine.h"
#include "support/ShellCommand.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPatienceMs = 30000;

struct Sink {
    std::string name;
    std::string description;
};

const Sink kSinks[] = {
    {"peltan_pair_a", "Studio-Interface-Main-Monitors-Output-Pair-A"},
    {"peltan_pair_b", "Studio-Interface-Main-Monitors-Output-Pair-B"},
};

bool HasJackPort(const std::string& port)
{
    return RunCommand("jack_lsp 2> /dev/null | grep -qxF " + Quoted(port)) == 0;
}

// The output channels' names as the hardware dialog lists them.
std::vector<std::string> OutputChannelNames()
{
    std::vector<std::string> names;
    if (!AsioLoadDriver("JACK", 0))
        return names;
    AsioHost::ASIODriverInfo info{};
    int inputs = 0, outputs = 0;
    if (AsioHost::Init(&info) == 0 && AsioHost::GetChannels(&inputs, &outputs) == 0) {
        for (int channel = 0; channel < outputs; ++channel) {
            AsioHost::ASIOChannelInfo channelInfo{};
            channelInfo.channel = channel;
            if (AsioHost::GetChannelInfo(&channelInfo) == 0)
                names.emplace_back(channelInfo.name);
        }
    }
    AsioHost::Exit();
    DeleteAsioDriverList();
    return names;
}

// The largest magnitude sox finds in a recording, -1 when it reads none.
double Peak(const std::string& path)
{
    const std::string text = CommandOutput(
        "sox " + Quoted(path) + " -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}'");
    return text.empty() ? -1.0 : std::atof(text.c_str());
}

class PipeWirePorts : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DORVE_PIPEWIRE_SINK"), nullptr)
            << "run inside tests/support/pipewire_session.sh";
        for (const Sink& sink : kSinks) {
            modules.push_back(
                CommandOutput("pactl load-module module-null-sink sink_name=" + sink.name
                              + " sink_properties=device.description=" + sink.description));
            ASSERT_FALSE(modules.back().empty()) << sink.name;
        }
        for (int i = 0; i < kPatienceMs / 20; ++i) {
            if (HasJackPort(kSinks[0].description + ":playback_FR")
                && HasJackPort(kSinks[1].description + ":playback_FR"))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        FAIL() << "the sinks' JACK ports do not appear";
    }

    // The session's other tests find it as it was.
    void TearDown() override
    {
        for (const std::string& module : modules)
            RunCommand("pactl unload-module " + Quoted(module));
    }

    std::vector<std::string> modules;
    TempFolder folder;
};

TEST_F(PipeWirePorts, LongSimilarSinksGetChannelsOfTheirOwnAndEachPlaysWhenChosen)
{
    const std::vector<std::string> names = OutputChannelNames();
    ASSERT_GE(names.size(), 6u) << "the test's sink and the two of this test";
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    std::vector<std::string> chosen;
    for (const Sink& sink : kSinks) {
        const std::string end = sink.description.substr(sink.description.size() - 6)
                                + ":playback_FL";
        for (const std::string& name : names) {
            EXPECT_LE(name.size(), 31u) << name;
            if (name.size() >= end.size()
                && name.compare(name.size() - end.size(), end.size(), end) == 0)
                chosen.push_back(name);
        }
    }
    ASSERT_EQ(chosen.size(), 2u) << "one port of each sink";
    std::printf("the sinks' first channels: \"%s\" and \"%s\"\n", chosen[0].c_str(),
                chosen[1].c_str());

    ActiveEngine engine;
    engine.PrepareTones(1000.0f, 0.5f);
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(chosen[k]);
        CASIOOut out;
        ASSERT_EQ(out.Open(0, "JACK", "", "", chosen[k]), 0);
        ASSERT_EQ(out.Start(), 0);
        // Both sinks' monitors for a second and a half of the run.
        std::string record;
        for (const Sink& sink : kSinks) {
            record += "timeout -s INT 1.5 pw-record --target " + sink.name
                      + " -P '{ stream.capture.sink = true }' --format f32 --rate 48000"
                        " --channels 2 "
                      + Quoted((folder / (sink.name + ".wav")).string()) + " & ";
        }
        ASSERT_EQ(RunCommand(record + "wait"), 0);
        EXPECT_EQ(out.Stop(), 0);
        EXPECT_EQ(out.Close(), 0);
        for (std::size_t s = 0; s < 2; ++s) {
            const double peak = Peak((folder / (kSinks[s].name + ".wav")).string());
            std::printf("  %s: peak %g\n", kSinks[s].name.c_str(), peak);
            if (s == k)
                EXPECT_NEAR(peak, 0.5, 1e-3) << kSinks[s].name << " carries the run";
            else
                EXPECT_EQ(peak, 0.0) << kSinks[s].name << " stays silent";
        }
    }
}

} // namespace
