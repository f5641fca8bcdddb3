#pragma once
// One gene of the evolutionary world: its range cut into `resolution`
// levels and a table of weights over them, from which the evaluation draws
// new values. The table holds one weight per level and three entries of
// spill room. Every operation but Init runs in the evaluation on the audio
// thread, reads and writes only this gene's table and values, and keeps
// every index inside the table whatever the settings: a resolution of 0,
// a range of width 0 or upside down, a draw of exactly 1, a value that is
// not a number.

#include "engine/core/AlignedFloats.h"

namespace MOTION_OBJECTS {

class EvoGeneMapper {
public:
    // Allocates the zeroed table of resolution + 3 entries and derives the
    // level sizes; levelWeight is scale / resolution. 0, or -1 after
    // error 102.
    int Init(float* values, int resolution, float minimum, float maximum, float smoothing,
             float scale);

    // Every level back to levelWeight, the spill room to 0.
    void ResetTable() noexcept;
    // Adds `weight` to the level that holds `value`; a gene without levels
    // keeps no statistics.
    void AddToLevel(float value, float weight) noexcept;
    // Smooths the table forwards and then backwards with the one-pole
    // coefficient `smoothing`, then turns it into running sums, ready for
    // Draw.
    void Accumulate() noexcept;
    // The value that the accumulated table gives to a draw u in 0..1: the
    // level found by halving, and the fraction of the way through it. It
    // lies between minimum and one level below maximum. A gene without
    // levels takes u across its whole range, as the starting genes do.
    float Draw(float u) const noexcept;
    // The level that holds `value`: 0 at or below minimum (and for a value
    // that is not a number), resolution - 1 at or above maximum.
    int LevelOf(float value) const noexcept;

    AlignedFloatPtr table;
    float* values = nullptr; // the gene of every individual
    int resolution = 0;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float levelsPerUnit = 0.0f;
    float levelStep = 0.0f;
    float smoothing = 0.0f;
    float levelWeight = 0.0f;
};

} // namespace MOTION_OBJECTS
