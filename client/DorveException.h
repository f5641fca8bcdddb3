#pragma once
// The one exception type of the engine client and of the code built on it:
// a wide text of at most 255 characters, copied as plain bytes so that it
// crosses any boundary a plain struct can. The plug-in's exports catch it and
// nothing else.

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace dorve {

struct Exception {
    static constexpr std::size_t kMaxChars = 255;

    // Keeps the first kMaxChars characters of `message`.
    explicit Exception(std::wstring_view message) noexcept
    {
        const std::size_t n = message.size() < kMaxChars ? message.size() : kMaxChars;
        for (std::size_t i = 0; i < n; ++i)
            text[i] = message[i];
        text[n] = L'\0';
    }

    wchar_t text[kMaxChars + 1] = {};
};

static_assert(std::is_trivially_copyable_v<Exception>);

} // namespace dorve
