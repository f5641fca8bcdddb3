#pragma once
// The processing state of a wavetable oscillator and all its voices, and
// the per-sample body that the interpreter calls on the audio thread. Every
// per-voice array, output cell and input port uses the voice order: the
// looping voices first, then the one-shot voices (see co_WaveTableOSC).

#include "engine/core/AlignedFloats.h"
#include "engine/core/DSPEngine.h"
#include "engine/core/LookupTable.h"

#include <cstdint>
#include <memory>

namespace DSP_OBJECTS {

// The voices that share one ("TYPE", "TRIGGER") pair with a trigger.
struct alignas(16) TriggerGroup {
    std::uint32_t triggerMask = 0;
    // The position of the group's first voice; the others follow it.
    float* firstVoice = nullptr;
    int groupSize = 0;
    // One-shot pool: the voice the next edge starts; looping group: -1.
    int nextVoice = -1;
};

struct WaveTableOSC {
    int loopingVoiceCount = 0;
    int voiceCount = 0;
    // One position per voice in table samples; a one-shot voice that is
    // not playing holds a position outside [0, N] (-1 before its first
    // start). 16-byte aligned.
    AlignedFloatPtr phases;
    std::unique_ptr<TriggerGroup[]> groups;
    int groupCount = 0;
    // The first voice's OUTPUT cell; the other voices' cells follow.
    float* outputs = nullptr;
    // Table samples per engine sample per unit of PITCH.
    float phaseStep = 0.0f;
    float length = 0.0f;
    // The N values framed by eight guard values on each side (GuardedTable.h).
    AlignedFloatPtr table;
    // A copy of the run object's windowed-sinc table.
    LookupTable sinc;
    int lengthInt = 0;

    // Ports, read in the order co_WaveTableOSC collects them: every voice's
    // PITCH, in voice order. Variant 0 reads with the windowed sinc, 1
    // linearly.
    void DoDSP(const PortTerm* inputs, std::uint32_t clickEdges, int variant) noexcept;

private:
    void FireTriggers(std::uint32_t clickEdges) noexcept;
    template <bool kSinc>
    void PlayVoices() noexcept;
    template <bool kSinc>
    float ReadAt(float p) const noexcept;
};

} // namespace DSP_OBJECTS
