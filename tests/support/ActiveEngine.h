#pragma once
// A play run's engine as the device tests need it: the engine client that
// the outputs render through, and a network built on the same engine.

#include "host/core/RenderBlock.h"
#include "support/Network.h"

#include <gtest/gtest.h>

#include <memory>

class ActiveEngine {
public:
    // The client's DoSample goes through a logging stand-in, so the tests
    // see the blocks the devices render (RenderLog.h).
    ActiveEngine();
    ~ActiveEngine() { activeEngineClient.store(nullptr); }

    // Both outputs carry constants: left `left`, right `right`.
    void PrepareConstants(float left, float right);
    // Input plane `leftPlane` to the left output, `rightPlane` to the
    // right.
    void PrepareInputsToOutputs(int leftPlane, int rightPlane);
    // A sine of `freqHz` and amplitude `level` on the left, of twice the
    // frequency and half the amplitude on the right.
    void PrepareTones(float freqHz, float level);

private:
    dorve::DSPEngineClient client;
    std::unique_ptr<Network> network;
};
