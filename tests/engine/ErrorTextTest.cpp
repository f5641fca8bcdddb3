// The last-error text as clients fetch it.

#include "support/EngineLibrary.h"
#include "support/Network.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

TEST(ErrorText, EmptyOnAFreshLibraryAfterInitialize)
{
    // The library is copied under a name holding the process id, so that the loader takes it as a
    // separate image with its own state, even where DORVE.so itself is loaded. The source path is
    // relative, so the test must run in the directory that holds DORVE.so.
    const std::filesystem::path copy = std::filesystem::temp_directory_path()
                                       / ("DORVE_err_" + std::to_string(::getpid()) + ".so");
    std::filesystem::copy_file("DORVE.so", copy, std::filesystem::copy_options::overwrite_existing);
    {
        // The inner scope ends this object before its file is removed.
        EngineLibrary fresh(copy.string());
        ASSERT_EQ(fresh->Initialize(), 0);
        // Filled beforehand, so that an empty result proves a terminator was written.
        wchar_t buffer[8] = L"junk";
        EXPECT_EQ(fresh->LastError(buffer, 8), 0);
        EXPECT_EQ(std::wstring(buffer), L"");
    }
    std::filesystem::remove(copy);
}

TEST(ErrorText, CutToTheBufferAndAlwaysTerminated)
{
    Network net;
    EXPECT_EQ(net.Api().MakeCalcObject(51), -1);
    const std::wstring full = L"インデックスが無効です()";
    wchar_t buffer[6];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    EXPECT_EQ(net.Api().LastError(buffer, 6), 0);
    // Room for six holds five characters and the terminator.
    EXPECT_EQ(std::wstring(buffer), full.substr(0, 5));
    wchar_t one[1] = {L'#'};
    EXPECT_EQ(net.Api().LastError(one, 1), 0);
    EXPECT_EQ(one[0], L'\0');
    wchar_t untouched[2] = {L'#', L'#'};
    // With a length of 0 not even a terminator may be written.
    EXPECT_EQ(net.Api().LastError(untouched, 0), 0);
    EXPECT_EQ(untouched[0], L'#');
}

TEST(ErrorText, ASuccessLeavesTheLastFailure)
{
    Network net;
    EXPECT_EQ(net.Api().MakeCalcObject(-1), -1);
    // Index 0 shows that the refused call used up no index.
    EXPECT_EQ(net.Make(L"OSCILLATOR"), 0);
    EXPECT_EQ(net.LastErrorText(), L"インデックスが無効です()");
}

TEST(ErrorText, PreparationNamesTheFailingClass)
{
    Network net;
    net.Make(L"AUDIO_SEND");
    EXPECT_EQ(net.Prepare(), -1);
    EXPECT_EQ(net.LastErrorText(), L"入力属性がパッチングされていません(AUDIO_SEND)");
    // Outside preparation the context is empty again.
    EXPECT_EQ(net.Api().MakeCalcObject(99), -1);
    EXPECT_EQ(net.LastErrorText(), L"インデックスが無効です()");
}

} // namespace
