// The engine can be unloaded and loaded again in one process after its
// parallel regions ran, as the host and the plug-in load and release it.
// This program does not link the OpenMP runtime, so the engine is what
// loads it: the runtime's workers, which wait inside it after a region,
// must not lose it when the engine goes. A failure here may show only as a
// crash when the program ends.

#include "support/EngineLibrary.h"
#include "support/HeavyNetworks.h"
#include "support/Network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::size_t ThreadCount()
{
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

bool OpenMPRuntimeLoaded()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libgomp") != std::string::npos)
            return true;
    return false;
}

TEST(Unloading, TheEngineLoadsAgainAfterItsParallelRegionsRan)
{
    ASSERT_FALSE(OpenMPRuntimeLoaded()) << "the program must leave the runtime to the engine";
    const std::size_t threadsBefore = ThreadCount();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        {
            const EngineLibrary engine("DORVE.so");
            // A fresh instance each time: the unload took the last state.
            EXPECT_EQ(engine->GetCalcClassCount(), 0);
            Network net(engine);
            // 400 windowed-sinc readers: a region forked every sample.
            AddRecordingTableReaders(net, 400, 1);
            ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
            for (int block = 0; block < 4; ++block)
                for (const float v : net.Run(256, 1))
                    ASSERT_TRUE(std::isfinite(v));
            // The team's workers run (ctest gives the program a team of 2).
            EXPECT_GT(ThreadCount(), threadsBefore);
        }
        EXPECT_TRUE(OpenMPRuntimeLoaded());
    }
}

} // namespace
