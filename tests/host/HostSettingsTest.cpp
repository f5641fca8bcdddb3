// The host's settings in a temporary XDG_CONFIG_HOME: defaults, a save and
// a load, wrong types, damaged files, the sentinel rectangle and buffer
// sizes out of range.

#include "host/core/HostSettings.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

// Failures show the settings, not their bytes.
void PrintTo(const HostSettings& s, std::ostream* out)
{
    *out << "{\"" << s.audioFilePath << "\", \"" << s.audioDeviceName << "\", \"" << s.audioIn1Name
         << "\", \"" << s.audioIn2Name << "\", \"" << s.audioOutName << "\", " << s.audioBufferSize
         << ", " << s.recBufferSize << ", " << s.recDataType << ", " << s.processingLoad << ", "
         << s.ensouWinSize << ", board " << s.boardRect.left << " " << s.boardRect.top << " "
         << s.boardRect.right << " " << s.boardRect.bottom << "}";
}

namespace {

using platform::RegistryKey;
using platform::RegistryRoot;

// The tests reach the store under this path directly, so it must be the one LoadSettings and
// SaveSettings use; it equals host string 200.
constexpr const char* kKey = "Software\\Ostralware2007\\DORVE\\AppInfo";

// Points the configuration folder at a temporary one for each test, so that the tests neither read
// nor change the user's own settings and do not see each other's.
class HostSettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* saved = std::getenv("XDG_CONFIG_HOME");
        hadConfigHome = saved != nullptr;
        // Copied at once, because the setenv below may invalidate the pointer from getenv. The
        // flag keeps an unset variable apart from an empty one, so that TearDown can remove it
        // again.
        savedConfigHome = hadConfigHome ? saved : "";
        setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
    }
    void TearDown() override
    {
        if (hadConfigHome)
            setenv("XDG_CONFIG_HOME", savedConfigHome.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    TempFolder folder;
    bool hadConfigHome = false;
    std::string savedConfigHome;
};

TEST_F(HostSettingsTest, AFirstStartHasTheDefaults)
{
    HostSettings settings;
    // Preset to a value that is not the default, to show that loading replaces it with 60 even
    // when nothing is stored.
    settings.recBufferSize = 5;
    // The main window's rectangle is the return value, and nullopt says that none is stored. The
    // folder passed in becomes the default audio path.
    EXPECT_EQ(LoadSettings(settings, "/opt/peltan"), std::nullopt);
    EXPECT_EQ(settings.audioFilePath, "/opt/peltan");
    EXPECT_EQ(settings.audioDeviceName, "");
    EXPECT_EQ(settings.audioIn1Name, "");
    EXPECT_EQ(settings.audioIn2Name, "");
    EXPECT_EQ(settings.audioOutName, "");
    EXPECT_EQ(settings.audioBufferSize, 0);
    EXPECT_EQ(settings.recBufferSize, 60);
    EXPECT_EQ(settings.recDataType, 0);
    EXPECT_EQ(settings.processingLoad, 1);
    EXPECT_EQ(settings.ensouWinSize, 0);
    EXPECT_EQ(settings.boardRect, ScreenRect{});
}

TEST_F(HostSettingsTest, EveryValueSurvivesASaveAndALoad)
{
    HostSettings saved;
    // Quotes and multi-byte characters in one text: the store puts texts between quotes, so inner
    // ones have to come back unchanged.
    saved.audioFilePath = "/home/奏者/音源 \"wav\"";
    saved.audioDeviceName = "MMEデバイス";
    saved.audioIn1Name = "hw:0 in 1+2";
    saved.audioIn2Name = "hw:0 in 3+4";
    saved.audioOutName = "system:playback";
    saved.audioBufferSize = 512;
    saved.recBufferSize = 2048;
    saved.recDataType = 1;
    saved.processingLoad = 2;
    saved.ensouWinSize = 2;
    saved.boardRect = {-1920, 10, -100, 1000};
    // The main window's rectangle is not part of the settings and is passed beside them. Its
    // negative left edge, like the board's, must keep its sign.
    SaveSettings(saved, {-50, 20, 700, 500});
    EXPECT_TRUE(std::filesystem::exists(folder / "PELTAN" / "settings.reg"));

    HostSettings loaded;
    // The fallback folder differs from the saved path, so a path that was not read back would
    // show.
    EXPECT_EQ(LoadSettings(loaded, "/elsewhere"), (ScreenRect{-50, 20, 700, 500}));
    EXPECT_EQ(loaded.audioFilePath, saved.audioFilePath);
    EXPECT_EQ(loaded.audioDeviceName, saved.audioDeviceName);
    EXPECT_EQ(loaded.audioIn1Name, saved.audioIn1Name);
    EXPECT_EQ(loaded.audioIn2Name, saved.audioIn2Name);
    EXPECT_EQ(loaded.audioOutName, saved.audioOutName);
    EXPECT_EQ(loaded.audioBufferSize, 512);
    EXPECT_EQ(loaded.recBufferSize, 2048);
    EXPECT_EQ(loaded.recDataType, 1);
    EXPECT_EQ(loaded.processingLoad, 2);
    EXPECT_EQ(loaded.ensouWinSize, 2);
    EXPECT_EQ(loaded.boardRect, (ScreenRect{-1920, 10, -100, 1000}));

    // Numbers are stored as numbers and texts as texts.
    const RegistryKey key = RegistryKey::Open(RegistryRoot::CurrentUser(), kKey);
    // Negative edges are stored as their 32-bit pattern: -50 becomes 4294967246 and turns back
    // into -50 on loading.
    EXPECT_EQ(key.ReadDword("MainDlgL"), static_cast<std::uint32_t>(-50));
    EXPECT_EQ(key.ReadDword("RecBufferSize"), 2048u);
    EXPECT_EQ(key.ReadString("AudioDeviceName"), "MMEデバイス");
    // Reading a number as text gives nothing; it is not converted.
    EXPECT_EQ(key.ReadString("RecBufferSize"), std::nullopt);
}

TEST_F(HostSettingsTest, WrongTypesAndOversizedTextsKeepTheirDefaults)
{
    {
        RegistryKey key = RegistryKey::Create(RegistryRoot::CurrentUser(), kKey);
        // A text of digits is not taken as a number, so the default of 60 stays.
        key.WriteString("RecBufferSize", "120");
        key.WriteString("ProcessingLoad", "2");
        key.WriteDword("AudioDeviceName", 7);
        key.WriteString("AudioFile_Path", std::string(300, 'a'));
        // The longest text that is still accepted has 255 bytes. The limit counts bytes, not
        // characters: the next value has 254 characters, but its last one takes three bytes in
        // UTF-8, which makes 256. A longer text is dropped whole and not cut.
        key.WriteString("AudioOutName", std::string(255, 'b'));
        key.WriteString("AudioIn1Name", std::string(253, 'c') + "音"); // 256 bytes
        // One proper value among the wrong ones, to show that they do not keep the rest from
        // loading.
        key.WriteDword("EnsouWinSize", 1);
    }
    HostSettings settings;
    LoadSettings(settings, "/opt/peltan");
    EXPECT_EQ(settings.recBufferSize, 60);
    EXPECT_EQ(settings.processingLoad, 1);
    EXPECT_EQ(settings.audioDeviceName, "");
    EXPECT_EQ(settings.audioFilePath, "/opt/peltan");
    EXPECT_EQ(settings.audioOutName, std::string(255, 'b'));
    EXPECT_EQ(settings.audioIn1Name, "");
    EXPECT_EQ(settings.ensouWinSize, 1);
}

TEST_F(HostSettingsTest, BufferSizesAreBroughtIntoRangeAndOtherNumbersHandedOnAsStored)
{
    struct Case {
        std::uint32_t audioBuffer, recBuffer;
        int expectedAudio, expectedRec;
    };
    // Stored numbers are taken as signed before they are limited, the audio size to 0 to 10000 and
    // the recording size to 1 to 2048. So 0xFFFFFFFF is -1 and becomes 0, where an unsigned
    // reading would give 10000.
    const Case cases[] = {
        {10000, 1, 10000, 1},
        {10001, 0, 10000, 1},
        {0xFFFFFFFF, 2049, 0, 2048},
        {0x80000000, 0x7FFFFFFF, 0, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.audioBuffer << ", " << c.recBuffer);
        {
            RegistryKey key = RegistryKey::Create(RegistryRoot::CurrentUser(), kKey);
            key.WriteDword("AudioBufferSize", c.audioBuffer);
            key.WriteDword("RecBufferSize", c.recBuffer);
            // These two are not limited, so code that uses them can meet values outside their
            // usual choices, here 7 and -1.
            key.WriteDword("ProcessingLoad", 7);
            key.WriteDword("RecDataType", 0xFFFFFFFF);
        }
        HostSettings settings;
        LoadSettings(settings, "/");
        EXPECT_EQ(settings.audioBufferSize, c.expectedAudio);
        EXPECT_EQ(settings.recBufferSize, c.expectedRec);
        EXPECT_EQ(settings.processingLoad, 7);
        EXPECT_EQ(settings.recDataType, -1);
    }
}

TEST_F(HostSettingsTest, RectanglesCountAsStoredUnlessTheyHoldTheSentinelPoint)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> edges;
        std::optional<ScreenRect> main;
    };
    // The expected rectangles show what a missing edge counts as: 0 for left and top, 100000 for
    // right and bottom. A rectangle that spans x = 99999 is taken as not stored, with the right
    // edge exclusive. Left 50 alone gives 50 to 100000, which spans it; a right edge of 99999 or a
    // left edge of 100000 does not.
    const Case cases[] = {
        {"none", {}, std::nullopt},
        {"only left 50", {{"MainDlgL", 50}}, std::nullopt},
        {"all four 0",
         {{"MainDlgL", 0}, {"MainDlgT", 0}, {"MainDlgR", 0}, {"MainDlgB", 0}},
         ScreenRect{0, 0, 0, 0}},
        {"left and top", {{"MainDlgL", 30}, {"MainDlgT", 40}}, std::nullopt},
        {"right edge at the point", {{"MainDlgR", 99999}}, ScreenRect{0, 0, 99999, 100000}},
        {"left past the point", {{"MainDlgL", 100000}}, ScreenRect{100000, 0, 100000, 100000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Otherwise edges of the case before would remain: "left and top" would find the right and
        // bottom of 0 from "all four 0" and count as a stored rectangle.
        std::filesystem::remove_all(folder / "PELTAN");
        {
            RegistryKey key = RegistryKey::Create(RegistryRoot::CurrentUser(), kKey);
            for (const auto& [name, value] : c.edges)
                key.WriteDword(name, static_cast<std::uint32_t>(value));
            key.WriteDword("EnsouDlgT", 5); // the board alone stays the empty rectangle
        }
        HostSettings settings;
        EXPECT_EQ(LoadSettings(settings, "/"), c.main);
        EXPECT_EQ(settings.boardRect, ScreenRect{});
    }
}

TEST_F(HostSettingsTest, ALineThatDoesNotParseToItsEndGivesTheDefault)
{
    struct Case {
        const char* name;
        const char* line;
    };
    // Taking just the readable part of a damaged line would show. The first eight of the nine
    // digits give 3 instead of 60, seven zeros give 0 instead of 1, and the unclosed text gives
    // JACK instead of an empty name.
    const Case cases[] = {
        {"number cut after five digits", "\"MainDlgL\"=dword:fffff"},
        {"number cut after seven digits", "\"ProcessingLoad\"=dword:0000000"},
        {"number with nine digits", "\"RecBufferSize\"=dword:00000003c"},
        {"bytes after a number", "\"RecDataType\"=dword:00000001x"},
        {"text without its closing quote", "\"AudioDeviceName\"=sz:\"JACK"},
        {"bytes after a text", "\"AudioOutName\"=sz:\"system:playback_1\" x"},
        {"name cut short", "\"EnsouWinSize"},
    };
    // Loaded before any file is written and with the same folder as below, so that the settings
    // can be compared as a whole.
    HostSettings defaults;
    LoadSettings(defaults, "/opt/peltan");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(folder / "PELTAN");
        // Opening truncates the file, so each case holds just its own line, and the temporary
        // stream closes it at the end of the statement, before the load.
        std::ofstream(folder / "PELTAN" / "settings.reg")
            << "[Software\\Ostralware2007\\DORVE\\AppInfo]\n"
            << c.line << "\n";
        HostSettings settings;
        EXPECT_EQ(LoadSettings(settings, "/opt/peltan"), std::nullopt);
        EXPECT_EQ(settings, defaults);
    }
}

TEST_F(HostSettingsTest, ADamagedStoreLoadsItsWholeValuesAndIsSavedWithEachValueOnce)
{
    std::filesystem::create_directories(folder / "PELTAN");
    // The recording size has a control byte among its digits and falls back to 60. Names are
    // matched without case, so the later "processingload" replaces the 2 with 0. The last line is
    // cut short and belongs to another key, so it must not become this program's left edge.
    std::ofstream(folder / "PELTAN" / "settings.reg")
        << "[Software\\Ostralware2007\\DORVE\\AppInfo]\n"
           "\"AudioDeviceName\"=sz:\"JACK\"\n"
           "\"RecBufferSize\"=dword:00\x01\n"
           "\"ProcessingLoad\"=dword:00000002\n"
           "garbage\n"
           "\"processingload\"=dword:00000000\n"
           "\"AudioFile_Path\"=sz:\"/home/me/wav\"\n"
           "\"AudioFile_Path\"=sz:\"/home/me/w\n"
           "[Software\\Other\\Program]\n"
           "\"Kept\"=sz:\"yes\"\n"
           "\"MainDlgL\"=dword:fffff";
    HostSettings settings;
    EXPECT_EQ(LoadSettings(settings, "/"), std::nullopt);
    EXPECT_EQ(settings.audioDeviceName, "JACK");
    EXPECT_EQ(settings.recBufferSize, 60);
    // The last of two whole values counts; a cut one is as if not there.
    EXPECT_EQ(settings.processingLoad, 0);
    EXPECT_EQ(settings.audioFilePath, "/home/me/wav");

    // Saving rewrites the damaged store: the garbage, the cut lines and the doubled name go, while
    // the other program's whole value stays.
    SaveSettings(settings, {1, 2, 3, 4});
    std::ifstream in(folder / "PELTAN" / "settings.reg");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // With these 18 names the file has 21 lines.
    const std::vector<std::string> names = {
        "AudioFile_Path", "MainDlgL",       "MainDlgT",     "MainDlgB",        "MainDlgR",
        "EnsouDlgL",      "EnsouDlgT",      "EnsouDlgB",    "EnsouDlgR",       "AudioDeviceName",
        "AudioIn1Name",   "AudioIn2Name",   "AudioOutName", "AudioBufferSize", "RecBufferSize",
        "RecDataType",    "ProcessingLoad", "EnsouWinSize"};
    // The key's line, one line for each value, then the other key's two.
    ASSERT_EQ(lines.size(), 1 + names.size() + 2);
    EXPECT_EQ(lines[0], "[Software\\Ostralware2007\\DORVE\\AppInfo]");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto isValue = [&](const std::string& line) {
            // The three extra characters are the two quotes and the equals sign. Comparing without
            // case also counts a leftover "processingload" line as a second ProcessingLoad.
            return platform::RegistryNamesEqual(line.substr(0, name.size() + 3),
                                                "\"" + name + "\"=");
        };
        EXPECT_EQ(std::ranges::count_if(lines, isValue), 1);
    }
    EXPECT_EQ(lines[lines.size() - 2], "[Software\\Other\\Program]");
    EXPECT_EQ(lines.back(), "\"Kept\"=sz:\"yes\"");

    // A second load must give the same settings, although values that were missing or damaged
    // before, such as the recording size, are now written out.
    HostSettings again;
    EXPECT_EQ(LoadSettings(again, "/"), (ScreenRect{1, 2, 3, 4}));
    EXPECT_EQ(again, settings);
}

} // namespace
