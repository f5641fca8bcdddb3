// Loading libraries by the names the clients use.

#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

namespace {

TEST(DynamicLibrary, ADllNameOpensTheSharedObjectBesideTheProgram)
{
    platform::DynamicLibrary library;
    ASSERT_EQ(library.Open("DORVE.dll"), 0) << library.LastLoaderError();
    EXPECT_NE(library.Find("PrepareDSP"), nullptr);
    EXPECT_EQ(library.Find("NoSuchExport"), nullptr);
    EXPECT_EQ(library.Close(), 0);
    EXPECT_FALSE(library.IsOpen());
}

TEST(DynamicLibrary, MissingLibrariesAndEntriesGiveTheLoaderCodes)
{
    platform::DynamicLibrary library;
    EXPECT_EQ(library.Open("NoSuchLibrary.DLL"), platform::DynamicLibrary::kCannotLoad);
    EXPECT_FALSE(library.IsOpen());
    EXPECT_FALSE(library.LastLoaderError().empty());
    EXPECT_EQ(library.Find("Initialize"), nullptr);
}

TEST(DynamicLibrary, ProgramFolderEndsWithASlash)
{
    const std::string folder = platform::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
}

} // namespace
