// Messages posted to the user-interface thread: texts from other threads
// arrive whole and in order, beside the ids, and a flood is cut to what a
// performer can read.

#include "platform/PostedMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

TEST(PostedMessages, TextsArriveInOrderBesideIdsAndAFloodIsCut)
{
    std::thread([] {
        platform::PostMessageId(1013);
        for (int i = 0; i < 20; ++i)
            platform::PostMessageText(L"take.wav: No space left on device " + std::to_wstring(i));
    }).join();
    EXPECT_EQ(platform::TakePostedMessageId(), 1013);
    EXPECT_EQ(platform::TakePostedMessageId(), 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(platform::TakePostedMessageText(),
                  L"take.wav: No space left on device " + std::to_wstring(i));
    EXPECT_EQ(platform::TakePostedMessageText(), std::nullopt);

    platform::PostMessageText(L"again");
    EXPECT_EQ(platform::TakePostedMessageText(), L"again");
}

} // namespace
