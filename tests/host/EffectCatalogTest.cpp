// Plug-in discovery on a program folder laid out by the test with stand-in
// plug-ins: what is listed and how, what is refused with which message, and
// what the host calls in each plug-in.

#include "host/core/EffectCatalog.h"
#include "platform/WideText.h"
#include "resources/HostStrings.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Copies prebuilt fixture plug-ins into a temporary program folder, runs the catalog on them and
// compares its entries, its messages and the calls the plug-ins saw. The fixtures append their
// calls to a log whose path reaches them through an environment variable, so SetUp sets it before
// a test loads a plug-in. ReadLines turns that log into a list to compare as a whole, and a log
// that was not written reads as an empty list.
std::vector<std::string> ReadLines(const fs::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class EffectCatalogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Ends in a slash because the tests, like the paths they expect, append "EFFECT/" directly
        // to it.
        program = folder.Path().string() + "/";
        log = folder / "calls.log";
        setenv("PELTAN_FIXTURE_LOG", log.c_str(), 1);
    }
    void TearDown() override { unsetenv("PELTAN_FIXTURE_LOG"); }

    // The file name is the test's choice and independent of the fixture's, but the log shows the
    // fixture's name. A target can be placed once per test, because copy_file throws when the file
    // exists.
    void Place(const char* fixture, const std::string& relative)
    {
        const fs::path target = folder / "EFFECT" / relative;
        fs::create_directories(target.parent_path());
        fs::copy_file(fs::path(PLUGIN_FIXTURE_DIR) / (std::string(fixture) + ".so"), target);
    }

    void LayOutProgramFolder()
    {
        Place("fixture_good", "good.so");
        Place("fixture_vocoder", "voc/Vocoder.SO");
        // Its mixed-case ending must still count as a plug-in. The name also checks the order: the
        // log has Vocoder before this one, as a comparison without case gives, while in byte order
        // the capital X would come before "voc".
        Place("fixture_empty", "X.So");
        // This copy and the next must be passed over, one for its ending and one for lying two
        // folders down. Loading either would add a further "fixture_good" line to the log.
        Place("fixture_good", "z.so.bak");
        Place("fixture_good", "a/b/deep.so");
        Place("fixture_init_fails", "init.so");
        Place("fixture_info_fails", "half.so");
        Place("fixture_no_stop", "nostop.so");
        std::ofstream(folder / "EFFECT" / "broken.so") << "not a library";
        std::ofstream(folder / "EFFECT" / "readme.txt") << "not a plug-in";
    }

    std::vector<std::string> Calls() const { return ReadLines(log); }

    TempFolder folder;
    std::string program;
    fs::path log;
};

TEST_F(EffectCatalogTest, ListsEffectsOfTheFolderAndItsDirectSubFoldersAndReportsTheRest)
{
    LayOutProgramFolder();
    std::vector<ScanMessage> messages;
    {
        // Lives in an inner block so that its destructor has run before the log is compared; the
        // closing Stop calls come from there.
        EffectCatalog catalog;
        ASSERT_TRUE(catalog.ScanEffectFolder(program, messages));

        std::vector<std::string> names;
        for (const auto& entry : catalog.Entries())
            names.push_back(entry->displayName);
        EXPECT_EQ(names, (std::vector<std::string>{"Good0", "Good1", "voc/Vocoder0"}));
        EXPECT_EQ(catalog.PluginCount(), 3u); // the plug-in without effects too

        const EffectEntry& good1 = *catalog.Entries()[1];
        EXPECT_EQ(good1.effectIndex, 1);
        EXPECT_EQ(good1.folder, program + "EFFECT/");
        EXPECT_EQ(std::wstring(GetEffectName(good1)), L"Good1");
        EXPECT_EQ(good1.info.input2Flags, 1u);
        EXPECT_EQ(std::wstring(good1.info.description), std::wstring(255, L'x'))
            << "a text without its terminator ends at the array's end";
        EXPECT_FALSE(good1.prepared);
        EXPECT_EQ(catalog.Entries()[2]->folder, program + "EFFECT/voc/");

        const std::string effect = program + "EFFECT/";
        struct Expected {
            std::wstring text;
            std::string file;
        };
        // The loader's own reason follows the host's message.
        const std::wstring folderText = platform::FromUtf8(effect);
        // In the order of the file names. The copies passed over and readme.txt get no message, so
        // four refused files make the whole list.
        const Expected expected[] = {
            {L"不明なエラーです（理由：" + folderText + L"broken.so: file too short）",
             effect + "broken.so"},
            {LoadHostString(999), effect + "half.so"}, // failed without a text
            {L"初期化できません", effect + "init.so"},
            {L"DLLのロードに失敗しました。（理由：" + folderText
                 + L"nostop.so: undefined symbol: Stop）",
             effect + "nostop.so"},
        };
        // Stops the test on a different count, since the loop below indexes the expected rows by
        // the number of messages.
        ASSERT_EQ(messages.size(), std::size(expected));
        for (std::size_t i = 0; i < messages.size(); ++i) {
            SCOPED_TRACE(expected[i].file);
            EXPECT_EQ(messages[i].text, expected[i].text);
            EXPECT_EQ(messages[i].file, expected[i].file);
        }
    }
    // Refused plug-ins are stopped when they were bound; at the end every
    // loaded plug-in is stopped, in load order.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "fixture_good Initialize -1",
                           "fixture_info_fails Initialize -1",
                           "fixture_info_fails Stop -1",
                           "fixture_init_fails Initialize -1",
                           "fixture_init_fails Stop -1",
                           "fixture_vocoder Initialize -1",
                           "fixture_empty Initialize -1",
                           "fixture_good Stop -1",
                           "fixture_vocoder Stop -1",
                           "fixture_empty Stop -1",
                       }));
}

TEST_F(EffectCatalogTest, AMissingEffectFolderIsReportedAndLeavesTheListEmpty)
{
    EffectCatalog catalog;
    std::vector<ScanMessage> messages;
    // A missing folder does not make the scan fail: it still returns true, and the one message,
    // which names the folder, tells the caller.
    EXPECT_TRUE(catalog.ScanEffectFolder(program, messages));
    EXPECT_TRUE(catalog.Entries().empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, LoadHostString(1001));
    EXPECT_EQ(messages[0].file, program + "EFFECT/");
}

// Needs no content, as the test checks just whether an entry holds a picture.
class TestPicture : public EffectPicture { };

TEST_F(EffectCatalogTest, PreparingLoadsThePictureFromThePluginsFolderAndStoppingDropsIt)
{
    Place("fixture_good", "sub/good.so");
    EffectCatalog catalog;
    std::vector<ScanMessage> messages;
    ASSERT_TRUE(catalog.ScanEffectFolder(program, messages));
    ASSERT_EQ(catalog.Entries().size(), 2u);
    EffectEntry& withoutPicture = *catalog.Entries()[0];
    EffectEntry& withPicture = *catalog.Entries()[1];
    EXPECT_EQ(withPicture.displayName, "sub/Good1");

    std::vector<std::string> asked;
    bool loads = false;
    // Notes each path it is asked for and gives null until the test sets loads, so the same loader
    // serves the failed and the successful attempt.
    const PictureLoader loader = [&](const std::string& path) -> std::unique_ptr<EffectPicture> {
        asked.push_back(path);
        return loads ? std::make_unique<TestPicture>() : nullptr;
    };
    EffectParams params{};
    params.samplingRate = 48000;
    params.tempo = 100.0f;

    PrepareEffect(withoutPicture, params, loader);
    EXPECT_TRUE(withoutPicture.prepared);
    EXPECT_EQ(withoutPicture.picture, nullptr);
    // An effect that names no picture is prepared without calling the loader.
    EXPECT_TRUE(asked.empty());

    try {
        // The log shows a Prepare for this attempt, so the plug-in is prepared before its picture
        // is loaded. When the loader gives null, error 1000 is thrown and the entry stays
        // unprepared, with no Stop sent to the plug-in.
        PrepareEffect(withPicture, params, loader);
        ADD_FAILURE() << "a picture that cannot be loaded is refused";
    } catch (const HostError& error) {
        EXPECT_EQ(error.id, 1000);
    }
    EXPECT_FALSE(withPicture.prepared);
    // The path is made from the plug-in's own folder, here the sub folder, not from the program
    // folder.
    EXPECT_EQ(asked, std::vector<std::string>{program + "EFFECT/sub/picture.jpg"});

    loads = true;
    PrepareEffect(withPicture, params, loader);
    EXPECT_TRUE(withPicture.prepared);
    EXPECT_NE(withPicture.picture, nullptr);
    StopEffect(withPicture);
    EXPECT_FALSE(withPicture.prepared);
    EXPECT_EQ(withPicture.picture, nullptr);

    // The fixture refuses a negative tempo. The error then has the plug-in's own type and text,
    // unlike the HostError of the picture above.
    params.tempo = -1.0f;
    try {
        PrepareEffect(withPicture, params, loader);
        ADD_FAILURE() << "a failing Prepare throws the plug-in's text";
    } catch (const Effect_Wrapper::EffectException& error) {
        EXPECT_EQ(std::wstring(error.text), L"テンポが不正です");
    }
    // Read while the catalog still exists, so the one Stop here is that of StopEffect. Prepare is
    // logged with the effect's index, Initialize and Stop with -1.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"fixture_good Initialize -1", "fixture_good Prepare 0",
                                        "fixture_good Prepare 1", "fixture_good Prepare 1",
                                        "fixture_good Stop -1", "fixture_good Prepare 1"}));
}

} // namespace
