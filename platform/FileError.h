#pragma once
// The platform's text for a failed file operation, as the host shows it:
// the file's name and the system's description of the error number.

#include <string>

namespace platform {

std::wstring FileErrorText(int errorNumber, const std::string& path);

} // namespace platform
