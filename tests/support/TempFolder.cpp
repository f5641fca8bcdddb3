/*
 * Makes a folder under a unique name, which mkdtemp writes over the X characters, and removes it
 * on destruction.
 */
#include "TempFolder.h"

#include <stdexcept>
#include <stdlib.h>

TempFolder::TempFolder(const std::filesystem::path& base)
{
    std::string pattern = (base / "peltan-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code error;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path, error);
}
