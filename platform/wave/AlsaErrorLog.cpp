/*
 * Collects ALSA's error messages as text instead of printed lines: Keep is the handler that
 * formats each one into lastError, TakeOverAlsaErrors installs it, and TakeAlsaError hands the
 * text out.
 */
#include "AlsaErrorLog.h"

#include "platform/KeptText.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace platform::wave {
namespace {

KeptText lastError;

void Keep(const char* file, int line, const char* function, int error, const char* format, ...)
{
    (void)file;
    (void)line;
    va_list args;
    va_start(args, format);
    lastError.Keep([&](char* text, std::size_t size) {
        int used = std::snprintf(text, size, "%s: ", function != nullptr ? function : "ALSA");
        if (used < 0 || static_cast<std::size_t>(used) >= size)
            used = 0;
        const int more = std::vsnprintf(text + used, size - used, format, args);
        if (more >= 0 && error != 0) {
            // vsnprintf returns the length it wanted, so a message that was cut is capped at size
            // - 1, where the appended reason adds nothing.
            const std::size_t end = std::min(size - 1, static_cast<std::size_t>(used + more));
            std::snprintf(text + end, size - end, " (%s)", snd_strerror(error));
        }
    });
    va_end(args);
}

} // namespace

void TakeOverAlsaErrors() noexcept
{
    static const bool installed = snd_lib_error_set_handler(&Keep) == 0;
    (void)installed;
}

std::string TakeAlsaError()
{
    return lastError.Take();
}

} // namespace platform::wave
