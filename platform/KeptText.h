#pragma once
// The last text a library reported, kept for the program to show as a
// failure's reason. Libraries report from whatever thread meets the
// failure, real-time threads among them: the text goes into one fixed
// buffer guarded by a flag that a second writer does not wait for (its
// text is dropped), so keeping never blocks and never allocates.
//
//   KeptText kept;
//   kept.Keep([&](char* text, std::size_t size) { std::snprintf(text, size, "..."); });
//   std::string reason = kept.Take(); // "" when nothing was kept since

#include <atomic>
#include <cstddef>
#include <string>

namespace platform {

class KeptText {
public:
    static constexpr std::size_t kBytes = 512;

    // `write(text, kBytes)` writes the new text, terminated, unless another
    // writer is busy.
    template <class Write>
    void Keep(Write write) noexcept
    {
        if (busy.exchange(true, std::memory_order_acquire))
            return;
        write(text, kBytes);
        hasText.store(true, std::memory_order_relaxed);
        busy.store(false, std::memory_order_release);
    }

    // The text kept since the last call, "" when none; clears it.
    std::string Take();

private:
    char text[kBytes] = "";
    std::atomic<bool> busy{false};
    std::atomic<bool> hasText{false};
};

} // namespace platform
