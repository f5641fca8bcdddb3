/*
 * Reads in binary mode through stream iterators, so whitespace and line ends survive.
 */
#include "FileContents.h"

#include <fstream>
#include <iterator>

std::string FileContents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
