// The JACK driver's channel names for the server's ports: whole where they
// fit, else the end that tells ports apart, and a mark from the full name
// where even that meets another name; always unique, within 31 bytes, the
// same whatever the order of the ports, and never a character cut.

#include "platform/drivers/JackChannelNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::drivers::ChannelNames;
using platform::drivers::kChannelNameBytes;

bool ValidUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if ((lead & 0xC0u) == 0x80u || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0u) != 0x80u)
                return false;
        }
        i += length;
    }
    return true;
}

// What every list of names must be: one per port, unique, short enough,
// whole characters, and each port's name the same in any order of ports.
void ExpectSound(const std::vector<std::string>& ports)
{
    const std::vector<std::string> names = ChannelNames(ports);
    ASSERT_EQ(names.size(), ports.size());
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const std::string& name : names) {
        EXPECT_LE(name.size(), kChannelNameBytes) << name;
        EXPECT_TRUE(ValidUtf8(name)) << name;
    }
    std::vector<std::string> reversed(ports.rbegin(), ports.rend());
    std::vector<std::string> again = ChannelNames(reversed);
    std::reverse(again.begin(), again.end());
    EXPECT_EQ(again, names);
}

TEST(JackChannelNames, NamesThatFitStayAsTheServerGivesThem)
{
    const std::vector<std::string> ports{"system:playback_1", "system:playback_2",
                                         "a-client-named-to-fit-31-bytes:x"};
    ASSERT_EQ(ports[2].size(), kChannelNameBytes + 1);
    EXPECT_EQ(ChannelNames({ports[0], ports[1]}), (std::vector<std::string>{ports[0], ports[1]}));
    EXPECT_EQ(ChannelNames({"0123456789012345678901234567:ab"}),
              std::vector<std::string>{"0123456789012345678901234567:ab"});
}

// Two sinks whose descriptions share their first 40 characters, as
// PipeWire's JACK names them: the ends tell them apart.
TEST(JackChannelNames, LongNamesKeepThePortsOwnNameAndTheEndOfTheClients)
{
    const std::vector<std::string> ports{
        "Studio-Interface-Main-Monitors-Output-Pair-A:playback_FL",
        "Studio-Interface-Main-Monitors-Output-Pair-A:playback_FR",
        "Studio-Interface-Main-Monitors-Output-Pair-B:playback_FL",
        "Studio-Interface-Main-Monitors-Output-Pair-B:playback_FR",
    };
    EXPECT_EQ(ChannelNames(ports), (std::vector<std::string>{
                                       "...rs-Output-Pair-A:playback_FL",
                                       "...rs-Output-Pair-A:playback_FR",
                                       "...rs-Output-Pair-B:playback_FL",
                                       "...rs-Output-Pair-B:playback_FR",
                                   }));
    ExpectSound(ports);
}

// Clients that differ only at the start: the ends meet, and each takes a
// mark of its own; the names that did not meet stay unmarked.
TEST(JackChannelNames, EndsThatStillMeetTakeADistinctMark)
{
    const std::vector<std::string> ports{
        "Alpha Studio Interface Main Monitor Output:playback_FL",
        "Beta Studio Interface Main Monitor Output:playback_FL",
        "Gamma Studio Interface Main Monitor Output:playback_FL",
        "Alpha Studio Interface Main Monitor Output:playback_AUX0",
        "system:playback_1",
    };
    const std::vector<std::string> names = ChannelNames(ports);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_EQ(names[i].size(), kChannelNameBytes);
        EXPECT_EQ(names[i].substr(4, 3), "...");
        EXPECT_EQ(names[i].find_first_not_of("0123456789abcdef"), 4u);
        EXPECT_EQ(names[i].substr(7), "nitor Output:playback_FL");
    }
    EXPECT_EQ(names[3], "...Monitor Output:playback_AUX0");
    EXPECT_EQ(names[4], "system:playback_1");
    // The mark comes from the full name alone: the same port gets the same
    // name beside other company.
    const std::vector<std::string> fewer = ChannelNames(
        {ports[2], ports[0], "Delta Studio Interface Main Monitor Output:playback_FL"});
    EXPECT_EQ(fewer[0], names[2]);
    EXPECT_EQ(fewer[1], names[0]);
    ExpectSound(ports);
}

TEST(JackChannelNames, AMultiByteCharacterIsNeverCut)
{
    // "スタジオ" and friends: three bytes a character, so a cut at a fixed
    // byte count would fall within one.
    std::vector<std::string> ports;
    for (const char* end : {"A", "B", "AB", "BA"}) {
        for (int pad = 0; pad < 3; ++pad)
            ports.push_back(std::string(static_cast<std::size_t>(pad), 'x')
                            + "スタジオ・インターフェース・メイン出力" + end + ":playback_FL");
    }
    ExpectSound(ports);
    for (const std::string& name : ChannelNames(ports))
        EXPECT_NE(name.find(":playback_FL"), std::string::npos) << name;
}

TEST(JackChannelNames, ManyPortsOfOneLongClient)
{
    std::vector<std::string> ports;
    for (int i = 1; i <= 64; ++i)
        ports.push_back("Surround-Interface-With-A-Very-Long-Description:playback_AUX"
                        + std::to_string(i));
    ports.push_back("Surround-Interface-With-A-Very-Long-Description:"
                    "a-port-whose-own-name-is-longer-than-a-channel-name");
    ExpectSound(ports);
    EXPECT_EQ(ChannelNames(ports)[0], "...ng-Description:playback_AUX1");
}

} // namespace
