#include "AlsaErrorLog.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace platform::wave {
namespace {

// ALSA reports from whatever thread meets the failure, the wave devices' own
// threads among them: the text goes into one fixed buffer guarded by a flag
// that a second writer does not wait for (its text is dropped), so the
// handler never blocks and never allocates.
constexpr std::size_t kTextBytes = 512;
char lastText[kTextBytes];
std::atomic<bool> busy{false};
std::atomic<bool> hasText{false};

void Keep(const char* file, int line, const char* function, int error, const char* format, ...)
{
    (void)file;
    (void)line;
    if (busy.exchange(true, std::memory_order_acquire))
        return;
    int used = std::snprintf(lastText, kTextBytes, "%s: ", function != nullptr ? function : "ALSA");
    if (used < 0 || static_cast<std::size_t>(used) >= kTextBytes)
        used = 0;
    va_list args;
    va_start(args, format);
    const int more = std::vsnprintf(lastText + used, kTextBytes - used, format, args);
    va_end(args);
    if (more >= 0 && error != 0) {
        const std::size_t end = std::min(kTextBytes - 1, static_cast<std::size_t>(used + more));
        std::snprintf(lastText + end, kTextBytes - end, " (%s)", snd_strerror(error));
    }
    hasText.store(true, std::memory_order_relaxed);
    busy.store(false, std::memory_order_release);
}

} // namespace

void TakeOverAlsaErrors() noexcept
{
    static const bool installed = snd_lib_error_set_handler(&Keep) == 0;
    (void)installed;
}

std::string TakeAlsaError()
{
    while (busy.exchange(true, std::memory_order_acquire)) {
    }
    std::string text;
    if (hasText.exchange(false, std::memory_order_relaxed))
        text = lastText;
    busy.store(false, std::memory_order_release);
    return text;
}

} // namespace platform::wave
