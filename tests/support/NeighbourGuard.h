#pragma once
// A receive made right after the object under test takes the cell after
// its last one. A send made just before the receive reads that cell before
// the receive's step refreshes it, so the send's plane repeats the
// receive's input one sample late (0 at the first sample) unless some step
// wrote into the cell.

#include "Network.h"

#include <vector>

class NeighbourGuard {
public:
    // Makes the send and then the receive; make it right after the object
    // whose last cell it guards. The receive reads the next input plane.
    explicit NeighbourGuard(Network& net);

    // Fails the test unless `sent`, the send's plane, is `received`, the
    // receive's input plane, one sample late.
    void ExpectUntouched(const std::vector<float>& sent, const std::vector<float>& received) const;
};
