#include "FileError.h"

#include "WideText.h"

#include <cstring>

namespace platform {

std::wstring FileErrorText(int errorNumber, const std::string& path)
{
    char buffer[256] = {};
    // The GNU form returns the text, which may or may not be the buffer.
    const char* text = strerror_r(errorNumber, buffer, sizeof buffer);
    return FromUtf8(path) + L": " + FromUtf8(text);
}

} // namespace platform
