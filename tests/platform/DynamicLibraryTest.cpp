// Loading libraries by the names the clients use.

#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

TEST(DynamicLibrary, ADllNameOpensTheSharedObjectBesideTheProgram)
{
    platform::DynamicLibrary library;
    // The .dll ending is exchanged for .so: the file opened is the DORVE.so that a later test
    // looks for in ProgramFolder().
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
    // Find may be called with nothing open; it answers null.
    EXPECT_EQ(library.Find("Initialize"), nullptr);
}

TEST(DynamicLibrary, ALibraryKeptForTheProcessStaysLoadedAfterItIsClosed)
{
    platform::DynamicLibrary library;
    ASSERT_EQ(library.Open("DORVE.dll"), 0) << library.LastLoaderError();
    const void* entry = library.Find("Initialize");
    ASSERT_NE(entry, nullptr);
    // The address tells which library to keep, so this has to come before Close, while it still
    // lies in a loaded library.
    EXPECT_EQ(platform::KeepLoadedForProcess(entry), 0);
    EXPECT_EQ(library.Close(), 0);
    const std::string path = platform::ProgramFolder() + "DORVE.so";
    // RTLD_NOLOAD loads nothing: it gives a handle only if the library is still in the process.
    // That handle adds a reference, which dlclose gives back.
    void* stillLoaded = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(stillLoaded, nullptr);
    if (stillLoaded != nullptr)
        dlclose(stillLoaded);
}

TEST(DynamicLibrary, NoLibraryToKeepForAnAddressOutsideEveryLibrary)
{
    const int onTheStack = 0;
    EXPECT_EQ(platform::KeepLoadedForProcess(&onTheStack), platform::DynamicLibrary::kCannotLoad);
}

TEST(DynamicLibrary, ProgramFolderEndsWithASlash)
{
    // A file name is appended directly to this folder, as in the path to DORVE.so above, so the
    // slash must be there.
    const std::string folder = platform::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
}

} // namespace
