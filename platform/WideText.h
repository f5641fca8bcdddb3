#pragma once
// Conversions between the wide texts of the engine and the plug-ins
// (wchar_t, one code point each) and the 8-bit texts of the host, which are
// UTF-8 here. The conversions do not depend on the process's locale.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Code points that cannot be encoded (surrogates, beyond U+10FFFF) become
// U+FFFD.
std::string ToUtf8(std::wstring_view text);

// Malformed sequences become U+FFFD, one per offending byte.
std::wstring FromUtf8(std::string_view text);

// The longest prefix of `text` of at most `maxBytes` bytes that ends on a
// character boundary: a byte limit never splits a character.
std::string_view CutUtf8(std::string_view text, std::size_t maxBytes);

} // namespace platform
