/*
 * Holds two separate mailboxes of at most eight messages: atomic slots for ids, and a locked queue
 * for texts.
 */
#include "PostedMessages.h"

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>

namespace platform {
namespace {

constexpr int kSlots = 8;
std::atomic<int> slots[kSlots];

std::mutex textLock;
std::deque<std::wstring> texts;

} // namespace

// The id must not be 0, which marks a free slot.
void PostMessageId(int id) noexcept
{
    for (std::atomic<int>& slot : slots) {
        int empty = 0;
        if (slot.compare_exchange_strong(empty, id, std::memory_order_release))
            return;
    }
}

int TakePostedMessageId() noexcept
{
    // Slot order is not posting order: post A and B, take A, and a new C lands in the first slot
    // and is taken before B.
    for (std::atomic<int>& slot : slots) {
        const int id = slot.exchange(0, std::memory_order_acquire);
        if (id != 0)
            return id;
    }
    return 0;
}

void PostMessageText(const std::wstring& text) noexcept
{
    try {
        std::lock_guard lock(textLock);
        if (texts.size() < kSlots)
            texts.push_back(text);
    } catch (const std::exception&) {
        // Without memory for the copy the message is dropped, like one
        // posted while every slot is taken.
    }
}

std::optional<std::wstring> TakePostedMessageText()
{
    std::lock_guard lock(textLock);
    if (texts.empty())
        return std::nullopt;
    std::wstring text = std::move(texts.front());
    texts.pop_front();
    return text;
}

} // namespace platform
