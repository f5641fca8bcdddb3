#pragma once
// Set-up record for one-pole smoothing of a group of control values: the
// per-sample coefficient from a time and a residual level, the zeroed state
// arrays its user keeps its stages in, and the magnitude below which the
// user flushes them. The user runs its own per-sample formula.

#include "AlignedFloats.h"

struct Smoother {
    float flushThreshold = 0.0f;
    float coefficient = 0.0f;
    float timedCoefficient = 0.0f;
    double residualGain = 0.0;
    double halfSamplePeriod = 0.0;
    AlignedFloatPtr state;
    // Packed form only: the second stage, in the same allocation as state.
    float* state2 = nullptr;

    // Replaces the state; 0, or -1 after error 102 when it cannot be
    // allocated, leaving none.
    int Setup(int n, float time, float levelDb, int rate, float flushThreshold, bool packed);
    // Recomputes timedCoefficient for a new time; runs on the audio thread.
    void SetTime(float time) noexcept;
    // Frees the state, for a user that sets up the smoother again.
    void Release() noexcept;

private:
    double CoefficientFor(float time) const noexcept;
};
