// The settings store: typed values that survive a save and a load, the two
// scopes, and files that were damaged or half written.

#include "platform/RegistryKey.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using platform::RegistryKey;
using platform::RegistryRoot;
using namespace std::string_literals;

std::string ReadText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

class RegistryKeyTest : public testing::Test {
protected:
    TempFolder folder;
    // Needs folder declared above it, since members are initialised in order of declaration. The
    // empty second field means key paths count from the top of the file.
    RegistryRoot root{folder / "settings.reg", ""};
};

TEST_F(RegistryKeyTest, StringsAndNumbersSurviveAFlushAndKeepTheirTypes)
{
    // A backslash, a quote and a line feed would break the one-line quoted form if written raw,
    // and \x01 is refused raw when read. The rest tries UTF-8 characters of three and four bytes.
    const std::string awkward = "C:\\\"quoted\"\n\ttab\x01 演奏 \xF0\x9F\x8E\xB5";
    {
        RegistryKey key = RegistryKey::Create(root, "Software\\Ostralware2007\\DORVE\\AppInfo");
        ASSERT_TRUE(key.IsOpen());
        EXPECT_TRUE(key.WriteString("AudioFile_Path", awkward));
        EXPECT_TRUE(key.WriteString("Empty", ""));
        EXPECT_TRUE(key.WriteDword("RecBufferSize", 60));
        EXPECT_TRUE(key.WriteDword("Top", 0xFFFFFFFFu));
        // The empty name stands for the key's default value, which the file writes as @.
        EXPECT_TRUE(key.WriteString("", "default"));
        // The explicit length keeps the zero byte in the string. Such a text is refused at the
        // write and leaves no value behind, and the flush after it still succeeds.
        EXPECT_FALSE(key.WriteString("Zero", std::string("a\0b", 3)));
        EXPECT_TRUE(key.Flush());
    }
    const RegistryKey key = RegistryKey::Open(root, "software\\ostralware2007\\dorve\\appinfo");
    ASSERT_TRUE(key.IsOpen());
    EXPECT_EQ(key.ReadString("audiofile_path"), awkward);
    EXPECT_EQ(key.ReadString("Empty"), "");
    EXPECT_EQ(key.ReadDword("RecBufferSize"), 60u);
    EXPECT_EQ(key.ReadDword("Top"), 0xFFFFFFFFu);
    EXPECT_EQ(key.ReadString(""), "default");
    // The other type reads as missing.
    EXPECT_EQ(key.ReadDword("AudioFile_Path"), std::nullopt);
    EXPECT_EQ(key.ReadString("RecBufferSize"), std::nullopt);
    EXPECT_EQ(key.ReadString("Zero"), std::nullopt);
    EXPECT_EQ(key.ReadString("Missing"), std::nullopt);
    // Nothing but the store file is left in the folder.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(RegistryKeyTest, DestroyingAKeyWritesItsValuesAndReplacingOneKeepsTheName)
{
    {
        RegistryKey key = RegistryKey::Create(root, "A");
        key.WriteDword("Value", 1);
        key.WriteString("Name", "x");
    }
    {
        RegistryKey key = RegistryKey::Create(root, "a");
        // VALUE matches the stored Value, so the number is replaced where it stands: the first
        // spelling and its place before Name both stay, and only the new type remains.
        key.WriteString("VALUE", "now a string");
    }
    const RegistryKey key = RegistryKey::Open(root, "A");
    EXPECT_EQ(key.ReadDword("Value"), std::nullopt);
    EXPECT_EQ(key.ReadString("value"), "now a string");
    EXPECT_EQ(key.ReadString("Name"), "x");
    EXPECT_EQ(ReadText(root.file), "[A]\n\"Value\"=sz:\"now a string\"\n\"Name\"=sz:\"x\"\n");
}

TEST_F(RegistryKeyTest, AFlushKeepsWhatOtherKeysWroteMeanwhile)
{
    RegistryKey first = RegistryKey::Create(root, "First");
    RegistryKey second = RegistryKey::Create(root, "Second");
    first.WriteDword("One", 1);
    second.WriteDword("Two", 2);
    EXPECT_TRUE(first.Flush());
    // The second key was created before One reached the file, so its flush has to merge its own
    // change into the file as it is now. Writing back what it saw at creation would lose One.
    EXPECT_TRUE(second.Flush());
    EXPECT_EQ(RegistryKey::Open(root, "First").ReadDword("One"), 1u);
    EXPECT_EQ(RegistryKey::Open(root, "Second").ReadDword("Two"), 2u);
}

TEST_F(RegistryKeyTest, MissingKeysAndFilesDoNotOpenForReading)
{
    EXPECT_FALSE(RegistryKey::Open(root, "Anything").IsOpen());
    WriteText(root.file, "[software\\asio\\Driver]\n\"clsid\"=sz:\"{1}\"\n");
    EXPECT_FALSE(RegistryKey::Open(root, "software\\midi").IsOpen());
    EXPECT_TRUE(RegistryKey::Open(root, "software\\asio\\driver").IsOpen());
    // A key that only has keys below it exists, as in the registry.
    EXPECT_TRUE(RegistryKey::Open(root, "software\\\\asio\\").IsOpen());
    RegistryKey readOnly = RegistryKey::Open(root, "software\\asio\\Driver");
    // Open gives a key for reading only; the write is refused and the values stay readable.
    EXPECT_FALSE(readOnly.WriteDword("x", 1));
    EXPECT_EQ(readOnly.ReadString("CLSID"), "{1}");
}

TEST_F(RegistryKeyTest, SubKeysAreListedOnceInFileOrder)
{
    WriteText(root.file, "[software\\asio\\Zeta]\n"
                         "[software\\asio\\Alpha\\Deeper]\n"
                         "[Software\\ASIO\\zeta\\x]\n"
                         "[software\\asio\\Mid]\n"
                         "[software\\asioX]\n");
    const RegistryKey key = RegistryKey::Open(root, "SOFTWARE\\asio");
    // Alpha comes from the path of a deeper key, the second zeta is the first one in another case,
    // and asioX only shares the letters of asio without lying below it.
    EXPECT_EQ(key.SubKeyNames(), (std::vector<std::string>{"Zeta", "Alpha", "Mid"}));
    EXPECT_EQ(RegistryKey::Open(root, "").SubKeyNames(), std::vector<std::string>{"software"});
}

TEST_F(RegistryKeyTest, AValueIsReadWholeOrNotAtAll)
{
    struct Case {
        const char* name;
        // A std::string because one line holds a zero byte, at which a plain character pointer
        // would end.
        std::string line; // the value's line, under [AppInfo]
    };
    // A number is exactly eight hexadecimal digits with nothing before or after them, and a text
    // must close its quote at the end of the line. 0000002A is 2 * 16 + 10 = 42, while seven
    // digits or nine give no value.
    const Case cases[] = {
        {"no digits", "\"V\"=dword:"},
        {"cut after five digits", "\"V\"=dword:fffff"},
        {"cut after seven digits", "\"V\"=dword:0000000"},
        {"nine digits", "\"V\"=dword:123456789"},
        {"not hex", "\"V\"=dword:0000002z"},
        {"sign", "\"V\"=dword:-0000002"},
        {"trailing bytes after a number", "\"V\"=dword:0000002a 1"},
        {"trailing bytes after a text", "\"V\"=sz:\"text\"x"},
        {"no closing quote", "\"V\"=sz:\"cut in the mid"},
        {"cut inside an escape", "\"V\"=sz:\"a\\x4"},
        {"unknown escape", "\"V\"=sz:\"\\q\""},
        {"escaped zero byte", "\"V\"=sz:\"a\\x00\""},
        {"raw control byte", "\"V\"=sz:\"a\x01\""},
        {"raw zero byte", "\"V\"=sz:\"a\0b\""s},
        {"cut in the name", "\"V"},
        {"cut in the type", "\"V\"=dwo"},
        {"unknown type", "\"V\"=hex:00"},
        {"space before the sign", "\"V\" =dword:00000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The damaged line is followed by a sound one, so a text without its closing quote must
        // end at the line feed and not run on into Next.
        WriteText(root.file, "[AppInfo]\n" + c.line + "\n\"Next\"=dword:00000001\n");
        const RegistryKey key = RegistryKey::Open(root, "AppInfo");
        ASSERT_TRUE(key.IsOpen());
        EXPECT_EQ(key.ReadDword("V"), std::nullopt);
        EXPECT_EQ(key.ReadString("V"), std::nullopt);
        // The line after it reads as ever.
        EXPECT_EQ(key.ReadDword("Next"), 1u);
    }
    // Upper-case digits are the same number.
    WriteText(root.file, "[AppInfo]\n\"V\"=dword:0000002A\n");
    EXPECT_EQ(RegistryKey::Open(root, "AppInfo").ReadDword("V"), 42u);
}

TEST_F(RegistryKeyTest, ARewriteDropsDamagedLinesAndWritesEachValueOnce)
{
    // Orphan stands before the first heading, and the unclosed heading ends AppInfo without
    // opening a key, so Lost and the remark under it belong nowhere and go. The remark at the very
    // top is kept.
    WriteText(root.file, "; a comment\n"
                         "\"Orphan\"=dword:00000003\n"
                         "[AppInfo]\n"
                         "\"Twice\"=dword:00000001\n"
                         "\"Cut\"=dword:0000\n"
                         "garbage without structure\n"
                         "\"Text\"=sz:\"kept\"\n"
                         "; kept where it stands\n"
                         "\"twice\"=dword:00000002\n"
                         "[Unclosed\n"
                         "\"Lost\"=sz:\"under no key\"\n"
                         "; under no key either\n"
                         "[Other]\n"
                         "\"Half\"=s");
    {
        RegistryKey key = RegistryKey::Create(root, "AppInfo");
        ASSERT_TRUE(key.IsOpen());
        // The last of two values counts.
        EXPECT_EQ(key.ReadDword("Twice"), 2u);
        EXPECT_EQ(key.ReadDword("Cut"), std::nullopt);
        // Not a value of the key above the line that does not parse.
        EXPECT_EQ(key.ReadString("Lost"), std::nullopt);
        // The damaged Cut line was never a value, so this one is new and goes to the end of
        // AppInfo, after the comment; Twice stays in its first place with the later number.
        key.WriteDword("Cut", 7);
    }
    EXPECT_EQ(ReadText(root.file), "; a comment\n"
                                   "[AppInfo]\n"
                                   "\"Twice\"=dword:00000002\n"
                                   "\"Text\"=sz:\"kept\"\n"
                                   "; kept where it stands\n"
                                   "\"Cut\"=dword:00000007\n"
                                   "[Other]\n");
}

TEST_F(RegistryKeyTest, CarriageReturnsBeforeALineFeedEndTheLine)
{
    // One carriage return or two before the line feed are both dropped, and none is written back,
    // so the rewrite ends its lines in a bare line feed.
    WriteText(root.file, "; note\r\r\n[AppInfo]\r\n\"A\"=dword:00000001\r\r\n");
    {
        RegistryKey key = RegistryKey::Create(root, "AppInfo");
        EXPECT_EQ(key.ReadDword("A"), 1u);
        key.WriteDword("B", 2);
    }
    const std::string rewritten = "; note\n[AppInfo]\n\"A\"=dword:00000001\n\"B\"=dword:00000002\n";
    EXPECT_EQ(ReadText(root.file), rewritten);
}

TEST_F(RegistryKeyTest, AStoreThatCannotBeReadIsNeverOverwritten)
{
    std::filesystem::create_directory(root.file); // a folder where the file should be
    // A missing file would open here as an empty store. One that exists but can't be read leaves
    // the key closed, so its writes are refused and nothing replaces what is there.
    RegistryKey key = RegistryKey::Create(root, "AppInfo");
    EXPECT_FALSE(key.IsOpen());
    EXPECT_FALSE(key.WriteDword("x", 1));
    EXPECT_TRUE(std::filesystem::is_directory(root.file));
}

TEST_F(RegistryKeyTest, FlushReportsAFolderThatCannotBeMade)
{
    WriteText(folder / "plain-file", "");
    const RegistryRoot blocked{folder / "plain-file" / "settings.reg", ""};
    RegistryKey key = RegistryKey::Create(blocked, "AppInfo");
    ASSERT_TRUE(key.IsOpen());
    // The write goes to memory and succeeds; the parent being a plain file shows only when Flush
    // has to reach the disk.
    EXPECT_TRUE(key.WriteDword("x", 1));
    EXPECT_FALSE(key.Flush());
}

TEST_F(RegistryKeyTest, ScopesLiveWhereTheProgramLooksForThem)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may change or free the text getenv points to.
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
    EXPECT_EQ(RegistryRoot::CurrentUser().file, folder / "PELTAN" / "settings.reg");
    {
        RegistryKey key = RegistryKey::Create(RegistryRoot::CurrentUser(), "AppInfo");
        EXPECT_TRUE(key.WriteDword("x", 3));
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "PELTAN" / "settings.reg"));
    // The variable belongs to the whole process and so to later tests. Unset and empty are
    // different states, so each is restored as it was.
    if (saved != nullptr)
        setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");

    EXPECT_EQ(RegistryRoot::LocalMachine().file.filename(), "machine.reg");
    EXPECT_TRUE(std::filesystem::exists(RegistryRoot::LocalMachine().file))
        << "the build writes the machine scope beside the program";

    const RegistryRoot machine{folder / "machine.reg", ""};
    WriteText(machine.file, "[Software\\Classes\\CLSID\\{abc}\\InprocServer32]\n@=sz:\"/x.so\"\n");
    // The second field is put before the key path: clsid\{ABC} becomes
    // Software\Classes\clsid\{ABC}, found without regard to case.
    const RegistryRoot classes{machine.file, "Software\\Classes"};
    EXPECT_EQ(RegistryKey::Open(classes, "clsid\\{ABC}\\InprocServer32").ReadString(""), "/x.so");
    EXPECT_EQ(RegistryKey::Open(classes, "clsid").SubKeyNames(), std::vector<std::string>{"{abc}"});
}

} // namespace
