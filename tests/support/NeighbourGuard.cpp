/*
 * Builds a send and receive pair and compares their planes one sample apart.
 */
#include "NeighbourGuard.h"

#include <gtest/gtest.h>

NeighbourGuard::NeighbourGuard(Network& net)
{
    const int send = net.Make(L"AUDIO_SEND");
    const int receive = net.Make(L"AUDIO_RECEIVE");
    net.Patch(receive, L"RECEIVE", send, L"SEND");
}

void NeighbourGuard::ExpectUntouched(const std::vector<float>& sent,
                                     const std::vector<float>& received) const
{
    // Equal sizes keep received[t - 1] in range below, where received 1, 2, 3 calls for sent 0, 1,
    // 2.
    ASSERT_EQ(sent.size(), received.size());
    for (std::size_t t = 0; t < sent.size(); ++t)
        ASSERT_EQ(sent[t], t == 0 ? 0.0f : received[t - 1]) << "sample " << t;
}
