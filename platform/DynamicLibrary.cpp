/*
 * Wraps the system's loader calls in an object that owns at most one library handle and releases
 * it on reopening, move assignment and destruction. The loader's error text is fetched right after
 * a failing call, before another loader call can replace it, and stays in the object for later
 * display. Open relies on ProgramFolder to try bare names beside the executable first.
 */
#include "DynamicLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <utility>

namespace platform {
namespace {

std::string ToSharedObjectName(const std::string& fileName)
{
    constexpr std::string_view kDll = ".dll";
    if (fileName.size() >= kDll.size()) {
        std::string ending = fileName.substr(fileName.size() - kDll.size());
        for (char& c : ending)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ending == kDll)
            return fileName.substr(0, fileName.size() - kDll.size()) + ".so";
    }
    return fileName;
}

std::string LoaderText()
{
    // Null when no error is waiting, and a std::string must not be built from null.
    const char* text = dlerror();
    return text != nullptr ? text : "";
}

} // namespace

std::string ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "./";
    return exe.parent_path().string() + "/";
}

int KeepLoadedForProcess(const void* function)
{
    // dladdr finds the file that the address was loaded from; RTLD_NOLOAD then makes dlopen return
    // that loaded copy without loading anything.
    Dl_info info{};
    if (dladdr(function, &info) == 0 || info.dli_fname == nullptr)
        return DynamicLibrary::kCannotLoad;
    // Taking the library again with RTLD_NODELETE marks it to stay; the
    // reference this adds is never given back.
    if (dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) == nullptr)
        return DynamicLibrary::kCannotLoad;
    return 0;
}

// The source is left with a null handle, so the library is released once.
DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle(std::exchange(other.handle, nullptr)), loaderError(std::move(other.loaderError))
{
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    if (this != &other) {
        Close();
        handle = std::exchange(other.handle, nullptr);
        loaderError = std::move(other.loaderError);
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary()
{
    Close();
}

int DynamicLibrary::Open(const std::string& fileName)
{
    Close();
    const std::string name = ToSharedObjectName(fileName);
    const bool bare = name.find('/') == std::string::npos;
    if (bare) {
        const std::string besideProgram = ProgramFolder() + name;
        handle = dlopen(besideProgram.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    // Also reached when the copy beside the program did not load; the error kept is then that of
    // this second try.
    if (handle == nullptr)
        handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        loaderError = LoaderText();
        return kCannotLoad;
    }
    return 0;
}

void* DynamicLibrary::Find(const char* name) const
{
    if (handle == nullptr)
        return nullptr;
    // Discards an older error, so the text read below belongs to this lookup.
    dlerror();
    void* entry = dlsym(handle, name);
    if (entry == nullptr)
        loaderError = LoaderText();
    return entry;
}

int DynamicLibrary::Close()
{
    if (handle == nullptr)
        return 0;
    const int result = dlclose(handle);
    // Cleared even when dlclose fails, so a later Close does not release the handle twice.
    handle = nullptr;
    if (result != 0) {
        loaderError = LoaderText();
        return kCannotLoad;
    }
    return 0;
}

} // namespace platform
