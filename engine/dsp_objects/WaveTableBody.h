#pragma once
// The processing state of a wave table and all its readers, and the two
// per-sample bodies that the interpreter calls on the audio thread. Every
// per-reader array, output cell and input port uses the reader order: the
// auto readers first, then the plain readers, each in append order.

#include "engine/core/AlignedFloats.h"
#include "engine/core/DSPEngine.h"
#include "engine/core/LookupTable.h"

namespace DSP_OBJECTS {

struct WaveTableBody {
    // Recording table: the ring position written in the current sample;
    // plain table: -1.
    int writePos = -1;
    // N as a float: the modulus of every position.
    float length = 0.0f;
    // Recording table: index step in the raised-cosine table per sample
    // of distance from writePos.
    float maskStep = 0.0f;
    // The first reader's OUTPUT cell; the other readers' cells follow.
    float* outputs = nullptr;
    // One position per auto reader, in table samples; 16-byte aligned.
    AlignedFloatPtr phases;
    // Recording table: a copy of the run object's raised-cosine table.
    LookupTable mask;
    float samplesPerMs = 0.0f;
    // Table rate over engine rate; 1 for the recording table.
    float rateRatio = 1.0f;
    int autoReaderCount = 0;
    int readerCount = 0;
    // The N values framed by eight guard values on each side (GuardedTable.h).
    AlignedFloatPtr table;
    // A copy of the run object's windowed-sinc table.
    LookupTable sinc;
    int lengthInt = 0;

    // Ports, read in the order co_AbstractWaveTable collects them: INPUT
    // (the recording table only), then every auto reader's SPEED and every
    // plain reader's POSITION, in reader order.
    // "WAVETABLE": variant 0 reads with the windowed sinc, 1 linearly.
    void DoDSP(const PortTerm* inputs, int variant) noexcept;
    // "WAVETABLE_REC": records INPUT, then reads as DoDSP with the mute
    // around the write position.
    void DoDSPRec(const PortTerm* inputs, int variant) noexcept;

private:
    void StageInputs(const PortTerm* t) noexcept;
    template <bool kSinc, bool kMuted>
    void ReadAll() noexcept;
    template <bool kSinc, bool kMuted>
    float ReadAt(float p) const noexcept;
    float Mute(float p, float s) const noexcept;
};

} // namespace DSP_OBJECTS
