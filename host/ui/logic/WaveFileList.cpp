/*
 * Collects the matching names of one folder, puts directories in brackets, and sorts the finished
 * entries without regard to case.
 */
#include "WaveFileList.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace {

bool MatchesWavePattern(const std::string& name)
{
    constexpr char kSuffix[] = ".wav";
    // Without the terminating zero, so 4.
    constexpr std::size_t n = sizeof kSuffix - 1;
    if (name.size() < n)
        return false;
    return std::equal(name.end() - n, name.end(), kSuffix, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x))
               < std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::vector<std::string> ListWaveEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> entries;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    // An error while stepping ends the loop, and the entries found so far are still returned.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!MatchesWavePattern(name))
            continue;
        std::error_code typeError;
        // Both type tests follow symbolic links; what is neither a folder nor a regular file is
        // left out.
        if (it->is_directory(typeError))
            entries.push_back("[" + name + "]");
        else if (it->is_regular_file(typeError))
            entries.push_back(name);
    }
    // The brackets take part in the sort: '[' falls after digits and before letters.
    std::stable_sort(entries.begin(), entries.end(), LessIgnoringCase);
    return entries;
}
