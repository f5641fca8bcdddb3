#include "PostedMessages.h"

#include <atomic>

namespace platform {
namespace {

constexpr int kSlots = 8;
std::atomic<int> slots[kSlots];

} // namespace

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
    for (std::atomic<int>& slot : slots) {
        const int id = slot.exchange(0, std::memory_order_acquire);
        if (id != 0)
            return id;
    }
    return 0;
}

} // namespace platform
