#pragma once
// A whole file read as bytes, for tests that compare what a program wrote.

#include <filesystem>
#include <string>

// Empty when the file cannot be read.
std::string FileContents(const std::filesystem::path& file);
