#pragma once
// Where an evolutionary vocoder's individuals read its material: gene X
// in the first half, gene Y in the second, with a margin kept clear at
// both ends so a drifting read position starts inside the sound.

// The live material: the recording of the last 10 seconds.
inline constexpr double kRecordedMaterialMs = 10000.0;

struct MaterialSpan {
    float xMin, xMax; // m .. D/2
    float yMin, yMax; // D/2 .. D - m
};

// A file's length in milliseconds, in double precision: frames × 1000 in
// 32 bits overflows beyond 2147483 frames (22 s at 96000 Hz). `rateHz` is
// above 0.
double FileLengthMs(int frames, int rateHz);

// The ranges for a material of `lengthMs` (D): the margin m is a tenth of
// D below 10 seconds, else one second.
MaterialSpan MaterialSpanOf(double lengthMs);
