#pragma once
// Loading a shared library and finding its exported functions by their
// plain names. A bare file name is looked up beside the running program
// first, so every client in the process opens the same engine library.

#include <string>

namespace platform {

class DynamicLibrary {
public:
    // Error codes the callers report, as the loader gives them.
    static constexpr int kCannotLoad = 126;
    static constexpr int kEntryMissing = 127;

    DynamicLibrary() = default;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    ~DynamicLibrary();

    // 0, or kCannotLoad. "X.dll" names the file "X.so".
    int Open(const std::string& fileName);
    // The exported function, or null (code kEntryMissing).
    void* Find(const char* name) const;
    // 0, or kCannotLoad when the loader refuses to release it.
    int Close();
    bool IsOpen() const { return handle != nullptr; }
    // The loader's text for the last failure, for diagnostics.
    const std::string& LastLoaderError() const { return loaderError; }

private:
    void* handle = nullptr;
    mutable std::string loaderError;
};

// The folder of the running program, with a trailing '/'.
std::string ProgramFolder();

// Keeps the loaded shared library that holds `function` in the process
// until the process ends, whoever releases it: for a runtime whose threads
// go on running its code after the last call into it. 0, or
// DynamicLibrary::kCannotLoad when no loaded library holds the address.
int KeepLoadedForProcess(const void* function);

} // namespace platform
