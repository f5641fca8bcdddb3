#pragma once
// Messages that other threads hand to the user-interface thread, which
// shows them. Ids can come from any thread, an audio thread included:
// posting one takes no lock and allocates nothing. Texts (a file's error,
// from a thread that may wait a moment) are copied under a lock. A handful
// of each can wait at once; more are dropped, since a performer reads one
// box at a time.

#include <optional>
#include <string>

namespace platform {

void PostMessageId(int id) noexcept;
// The next posted id, or 0 when none waits. User-interface thread.
int TakePostedMessageId() noexcept;

// Never from the audio thread.
void PostMessageText(const std::wstring& text) noexcept;
// The next posted text, in the order posted. User-interface thread.
std::optional<std::wstring> TakePostedMessageText();

} // namespace platform
