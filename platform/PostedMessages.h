#pragma once
// Message ids that any thread, an audio thread included, hands to the
// user-interface thread, which shows them: posting takes no lock and
// allocates nothing. A handful can wait at once; more are dropped, since a
// performer reads one box at a time.

namespace platform {

void PostMessageId(int id) noexcept;
// The next posted id, or 0 when none waits. User-interface thread.
int TakePostedMessageId() noexcept;

} // namespace platform
