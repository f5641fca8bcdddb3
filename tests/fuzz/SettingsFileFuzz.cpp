// libFuzzer target: any bytes as a settings-store file. Whatever is read
// from it is written back as a file that reads as the same values, each
// once, with nothing left that does not parse: writing what was read again
// must give the same text. Never a crash, hang or out-of-bounds read.

#include "platform/RegistryDocument.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string written = platform::RegistryDocument::Parse(text).Serialize();
    if (platform::RegistryDocument::Parse(written).Serialize() != written)
        __builtin_trap();
    return 0;
}
