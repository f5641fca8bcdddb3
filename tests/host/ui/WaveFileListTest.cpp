/*
 * Builds a scratch folder on disk, fills it with files and subfolders whose names do or don't end
 * in .wav, and compares what ListWaveEntries returns with the exact expected list.
 */
#include "host/ui/logic/WaveFileList.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

class WaveFolder : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path()
                 / ("peltan_wave_list_"
                    + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_"
                    + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The seed and test name can repeat from run to run, so whatever an earlier run left is
        // removed first.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    void Touch(const char* name) { std::ofstream(folder / name) << "x"; }

    fs::path folder;
};

TEST_F(WaveFolder, ListsMatchingFilesAndBracketedFoldersSortedWithoutCase)
{
    for (const char* name : {"b.WAV", "a.wav", "c.Wav", "d.wave", "e.wav.bak", "wav", ".wav"})
        Touch(name);
    fs::permissions(folder / "c.Wav", fs::perms::owner_write, fs::perm_options::remove);
    fs::create_directories(folder / "loops.wav");
    fs::create_directories(folder / "other");
    fs::create_directories(folder / "deep.wav" / "inner.wav");
    // Lower-case letters sort after the bracket, and the dot before both, so the folders stand
    // between .wav and a.wav. inner.wav is absent because only the folder itself is listed, not
    // its subfolders.
    const std::vector<std::string> expected{".wav",  "[deep.wav]", "[loops.wav]",
                                            "a.wav", "b.WAV",      "c.Wav"};
    EXPECT_EQ(ListWaveEntries(folder), expected);
}

TEST_F(WaveFolder, EmptyOrMissingFolderGivesNoEntries)
{
    EXPECT_TRUE(ListWaveEntries(folder).empty());
    EXPECT_TRUE(ListWaveEntries(folder / "missing").empty());
}

} // namespace
