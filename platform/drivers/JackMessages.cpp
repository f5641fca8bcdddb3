/*
 * Routes the JACK library's error lines into one kept text, which TakeJackError hands out, and
 * discards its notes.
 */
#include "JackMessages.h"

#include "platform/DynamicLibrary.h"
#include "platform/KeptText.h"

#include <jack/jack.h>

#include <cstring>

namespace platform::drivers {
namespace {

KeptText lastError;

void KeepError(const char* line)
{
    if (line == nullptr)
        return;
    lastError.Keep([line](char* text, std::size_t size) {
        // At most size - 1 bytes, so the terminator below still fits; a longer line is cut.
        const std::size_t n = strnlen(line, size - 1);
        std::memcpy(text, line, n);
        text[n] = '\0';
    });
}

void DropNote(const char*)
{
}

} // namespace

void TakeOverJackMessages() noexcept
{
    // The static's initialiser runs once even when threads meet here; later calls pass straight
    // through.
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
    return lastError.Take();
}

} // namespace platform::drivers
