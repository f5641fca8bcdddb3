// The teleport zones' random generator lives as long as the engine library:
// a freshly loaded library draws from its seed, and neither Initialize nor
// a new preparation starts it again.

#include "WorldRig.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

TEST(GrainRandom, FreshLibraryTeleportsFromTheSeedAndNeverRestarts)
{
    // A copy under another name loads as a separate instance, as a library
    // that was just loaded.
    const std::filesystem::path copy = std::filesystem::temp_directory_path()
                                       / ("DORVE_random_" + std::to_string(::getpid()) + ".so");
    std::filesystem::copy_file("DORVE.so", copy, std::filesystem::copy_options::overwrite_existing);
    {
        const EngineLibrary fresh(copy.string());
        // From 928529388: the first two draws, then the next two.
        const float expected[2][2] = {{0.693541467f, 0.308537483f}, {0.143190935f, 0.570696533f}};
        for (const auto& [x, y] : expected) {
            WorldRig rig(48000, 0, L"LD_WORLD", fresh);
            const int grain = rig.Grain(0.5f, 0.5f, 0.0f, 0.0f);
            const int zone = rig.Zone(L"OT_TELEPORT", {0.0f, 1.0f, 0.0f, 1.0f});
            rig.net.SetInt(zone, L"DIRECTION", 3);
            const int px = rig.Tap(grain, L"POS_X");
            const int py = rig.Tap(grain, L"POS_Y");
            rig.Prepare();
            const std::vector<std::vector<float>> out = rig.Run(3);
            EXPECT_EQ(out[px], std::vector<float>(3, x));
            EXPECT_EQ(out[py], std::vector<float>(3, y));
        }
    }
    std::filesystem::remove(copy);
}

} // namespace
