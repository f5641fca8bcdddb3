/*
 * Copies the text out while holding the flag, spinning until a writer in Keep releases it.
 */
#include "KeptText.h"

namespace platform {

std::string KeptText::Take()
{
    while (busy.exchange(true, std::memory_order_acquire)) {
    }
    std::string kept;
    if (hasText.exchange(false, std::memory_order_relaxed))
        kept = text;
    busy.store(false, std::memory_order_release);
    return kept;
}

} // namespace platform
