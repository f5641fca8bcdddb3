#pragma once
// The names under which the JACK driver lists the server's ports as
// channels. A channel's name holds at most 31 bytes, while a port's full
// name ("client:port") may be far longer: PipeWire names its clients after
// the devices' descriptions. A stored choice finds its port again by this
// name, so each name is unique among the list it is made for and depends
// only on the port names of that list, never on their order.
//
//   "system:playback_1"                                     (fits: as it is)
//   "Studio-Interface-Main-Monitors-Output-Pair-A:playback_FL"
//       -> "...rs-Output-Pair-A:playback_FL"  (the end: the port's own name
//                                               and the end of the client's)
// Shortened names that would still meet another name get a mark of four
// hexadecimal digits, derived from the full name, in front:
//       -> "6c1e...Output-Pair-A:playback_FL"
// A multi-byte character is never cut.

#include <string>
#include <vector>

namespace platform::drivers {

// The bytes of a channel's name, without its terminator.
inline constexpr std::size_t kChannelNameBytes = 31;

std::vector<std::string> ChannelNames(const std::vector<std::string>& portNames);

} // namespace platform::drivers
