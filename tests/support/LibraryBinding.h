#pragma once
// Opening a library and binding its exports for the test programs and
// tools, where a missing file or export ends the program's setup with a
// std::runtime_error naming it.

#include "platform/DynamicLibrary.h"

#include <stdexcept>
#include <string>

inline void OpenOrThrow(platform::DynamicLibrary& library, const std::string& path)
{
    if (library.Open(path) != 0)
        throw std::runtime_error("cannot load " + path + ": " + library.LastLoaderError());
}

template <typename Pointer>
void BindOrThrow(const platform::DynamicLibrary& library, Pointer& fn, const char* name)
{
    fn = reinterpret_cast<Pointer>(library.Find(name));
    if (fn == nullptr)
        throw std::runtime_error(std::string("export missing: ") + name);
}
