#include "JackMessages.h"

#include "platform/DynamicLibrary.h"

#include <jack/jack.h>

#include <atomic>
#include <cstring>

namespace platform::drivers {
namespace {

// The library reports from whatever thread meets the failure, the client's
// own threads among them: the text goes into one fixed buffer guarded by
// a flag that a second writer does not wait for (its text is dropped), so
// the handler never blocks and never allocates.
constexpr std::size_t kTextBytes = 512;
char lastText[kTextBytes];
std::atomic<bool> busy{false};
std::atomic<bool> hasText{false};

void KeepError(const char* text)
{
    if (text == nullptr || busy.exchange(true, std::memory_order_acquire))
        return;
    const std::size_t n = strnlen(text, kTextBytes - 1);
    std::memcpy(lastText, text, n);
    lastText[n] = '\0';
    hasText.store(true, std::memory_order_relaxed);
    busy.store(false, std::memory_order_release);
}

void DropNote(const char*)
{
}

} // namespace

void TakeOverJackMessages() noexcept
{
    static const bool installed = [] {
        platform::KeepLoadedForProcess(reinterpret_cast<const void*>(&KeepError));
        jack_set_error_function(KeepError);
        jack_set_info_function(DropNote);
        return true;
    }();
    (void)installed;
}

std::string TakeJackError()
{
    while (busy.exchange(true, std::memory_order_acquire)) {
    }
    std::string text;
    if (hasText.exchange(false, std::memory_order_relaxed))
        text = lastText;
    busy.store(false, std::memory_order_release);
    return text;
}

} // namespace platform::drivers
