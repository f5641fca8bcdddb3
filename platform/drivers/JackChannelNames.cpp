#include "JackChannelNames.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>

namespace platform::drivers {
namespace {

constexpr const char* kEllipsis = "...";
constexpr std::size_t kEllipsisBytes = 3;
constexpr std::size_t kMarkBytes = 4;
constexpr unsigned kMarkRounds = 8;

bool ContinuesCharacter(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u;
}

// The last `bytes` bytes of `text` at most, from the start of a character.
std::string Tail(const std::string& text, std::size_t bytes)
{
    std::size_t from = text.size() > bytes ? text.size() - bytes : 0;
    while (from < text.size() && ContinuesCharacter(text[from]))
        ++from;
    return text.substr(from);
}

// FNV-1a over the full name and a round number, which changes the mark
// only in the unlikely case that two marks meet.
std::uint32_t NameHash(const std::string& name, unsigned round)
{
    std::uint32_t hash = 2166136261u;
    auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 16777619u;
    };
    for (char c : name)
        mix(static_cast<unsigned char>(c));
    for (unsigned r = round; r != 0; r >>= 8)
        mix(static_cast<unsigned char>(r & 0xFFu));
    return hash;
}

std::string Marked(const std::string& name, unsigned round)
{
    const std::uint32_t hash = NameHash(name, round);
    char mark[kMarkBytes + 1];
    std::snprintf(mark, sizeof mark, "%04x",
                  static_cast<unsigned>((hash >> 16) ^ (hash & 0xFFFFu)));
    return mark + (kEllipsis + Tail(name, kChannelNameBytes - kMarkBytes - kEllipsisBytes));
}

std::map<std::string, int> Counts(const std::vector<std::string>& names)
{
    std::map<std::string, int> counts;
    for (const std::string& name : names)
        ++counts[name];
    return counts;
}

} // namespace

std::vector<std::string> ChannelNames(const std::vector<std::string>& portNames)
{
    std::vector<std::string> names;
    names.reserve(portNames.size());
    for (const std::string& port : portNames)
        names.push_back(port.size() <= kChannelNameBytes
                            ? port
                            : kEllipsis + Tail(port, kChannelNameBytes - kEllipsisBytes));
    // Only shortened names take marks: a name that fits stays as the server
    // gives it. A round that still leaves marks meeting marks them again
    // with the next round's hashes; port names that the list holds twice
    // would meet in every round, and keep the last round's marks.
    for (unsigned round = 0; round < kMarkRounds; ++round) {
        const std::map<std::string, int> counts = Counts(names);
        bool marked = false;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (portNames[i].size() > kChannelNameBytes && counts.at(names[i]) > 1) {
                names[i] = Marked(portNames[i], round);
                marked = true;
            }
        }
        if (!marked)
            break;
    }
    return names;
}

} // namespace platform::drivers
