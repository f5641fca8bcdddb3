#pragma once
// A 128-bit class id, written as "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
// in the machine's class registrations.

#include <array>
#include <cstdint>
#include <string>

namespace platform::asio {

struct ClassId {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    bool operator==(const ClassId&) const = default;
};

// Parses the braced form (hex digits of either case); false leaves *id
// all zero.
bool ParseClassId(const std::wstring& text, ClassId* id);
// The braced form in upper case.
std::string FormatClassId(const ClassId& id);

} // namespace platform::asio
