/*
 * Writes an ALSA configuration into a scratch folder, has the device names listed under it, and
 * compares the names and anything printed with what is expected. ListWith works in a fixed order:
 * point ALSA at the file, drop the loaded configuration, send standard error to a file, list, then
 * undo the redirection and the setting. The variable and descriptor 2 belong to the whole process,
 * so two listings must not run at once.
 */
#include "platform/wave/WaveDeviceNames.h"
#include "platform/wave/AlsaErrorLog.h"
#include "support/TempFolder.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string Hinted(const std::string& name, const std::string& body)
{
    return "pcm." + name + " { " + body + " hint { show on description \"" + name + "\" } }\n";
}

// Lists the devices of an ALSA configuration of the test's own, with
// whatever ALSA prints to standard error meanwhile.
struct Listing {
    std::vector<std::string> outputs;
    std::vector<std::string> inputs;
    std::string printed;
};

Listing ListWith(const TempFolder& folder, const std::string& config)
{
    const std::string path = (folder / "asound.conf").string();
    std::ofstream(path, std::ios::trunc) << config;
    setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    // ALSA keeps its configuration once loaded; freeing it makes the next call read the file just
    // named.
    snd_config_update_free_global();

    const std::string errPath = (folder / "stderr.txt").string();
    // Flushed before each switch of descriptor 2, so buffered text lands on the side it was
    // written for.
    std::fflush(stderr);
    const int saved = dup(2);
    FILE* err = std::fopen(errPath.c_str(), "w");
    dup2(fileno(err), 2);
    Listing listing{platform::wave::OutputDeviceNames(), platform::wave::InputDeviceNames(), {}};
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(err);
    std::ifstream in(errPath);
    listing.printed.assign(std::istreambuf_iterator<char>(in), {});
    unsetenv("ALSA_CONFIG_PATH");
    snd_config_update_free_global();
    return listing;
}

} // namespace

TEST(WaveDeviceNames, DefaultComesFirstWhereverTheHintsPlaceItAndNullLast)
{
    const struct {
        const char* what;
        std::string config;
        // The default device is added when the hints leave it out, but not when it fails to open.
        // Inputs and outputs must both give this list.
        std::vector<std::string> expected;
    } rows[] = {
        {"hinted after null and another device",
         Hinted("null", "type null") + Hinted("dorve_a", "type null")
             + Hinted("default", "type null"),
         {"default", "dorve_a", "null"}},
        {"left out by the hints",
         Hinted("null", "type null") + Hinted("dorve_a", "type null")
             + "pcm.default { type null }\n",
         {"default", "dorve_a", "null"}},
        {"hinted but unable to open",
         Hinted("null", "type null") + Hinted("dorve_a", "type null")
             + Hinted("default", "type dorve_missing_plugin"),
         {"dorve_a", "null"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const TempFolder folder;
        const Listing listing = ListWith(folder, row.config);
        EXPECT_EQ(listing.outputs, row.expected);
        EXPECT_EQ(listing.inputs, row.expected);
    }
}

TEST(WaveDeviceNames, AlsaFailuresAreKeptNotPrinted)
{
    const TempFolder folder;
    // Clears an error an earlier test may have left, so the one taken below comes from this
    // listing.
    platform::wave::TakeAlsaError();
    const Listing listing = ListWith(folder, Hinted("dorve_a", "type null")
                                                 + "pcm.default { type hw card 97 }\n");
    EXPECT_EQ(listing.outputs, std::vector<std::string>{"dorve_a"});
    EXPECT_EQ(listing.printed, "");
    EXPECT_NE(platform::wave::TakeAlsaError(), "");
    // Taking the error also empties it.
    EXPECT_EQ(platform::wave::TakeAlsaError(), "");
}
