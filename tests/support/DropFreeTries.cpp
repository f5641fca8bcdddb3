/*
 * Repeats an attempt until one settles the case, and skips when none does.
 */
#include "DropFreeTries.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kTries = 3;

} // namespace

void TryWithoutDrops(const std::function<void(int& drops)>& attempt)
{
    std::string counts;
    for (int i = 1; i <= kTries; ++i) {
        int drops = 0;
        attempt(drops);
        // A failure ends the tries even if cycles were dropped, so a later try cannot hide a
        // mismatch.
        if (drops == 0 || testing::Test::HasFailure())
            return;
        counts += (counts.empty() ? "" : ", ") + std::to_string(drops);
        std::printf("try %d of %d: the server dropped %d cycle(s); what lay between them"
                    " matched\n",
                    i, kTries, drops);
    }
    // GTEST_SKIP returns from this function only; the caller's code after it still runs.
    GTEST_SKIP() << "the server dropped cycles in each of " << kTries << " tries (" << counts
                 << "): the machine is too busy to judge the whole run";
}
