#include "WaveTableOSC.h"

#include "GuardedTable.h"
#include "engine/core/ParallelLoop.h"
#include "engine/core/PortEvaluation.h"

namespace DSP_OBJECTS {

void WaveTableOSC::DoDSP(const PortTerm* inputs, std::uint32_t clickEdges, int variant) noexcept
{
    FireTriggers(clickEdges);
    // The output cells hold this sample's pitches until the reads replace
    // them.
    const PortTerm* t = inputs;
    for (int i = 0; i < voiceCount; ++i)
        outputs[i] = EvaluatePort(t);
    if (variant == 0)
        PlayVoices<true>();
    else
        PlayVoices<false>();
}

// A looping group restarts all its voices together (hard sync); a one-shot
// pool starts its voices in turn, so that a note rings on while the next
// one begins.
void WaveTableOSC::FireTriggers(std::uint32_t clickEdges) noexcept
{
    for (int g = 0; g < groupCount; ++g) {
        TriggerGroup& group = groups[g];
        if ((group.triggerMask & clickEdges) == 0)
            continue;
        if (group.nextVoice >= 0) {
            group.firstVoice[group.nextVoice] = 0.0f;
            if (++group.nextVoice == group.groupSize)
                group.nextVoice = 0;
        } else {
            for (int k = 0; k < group.groupSize; ++k)
                group.firstVoice[k] = 0.0f;
        }
    }
}

template <bool kSinc>
void WaveTableOSC::PlayVoices() noexcept
{
    constexpr int kMinFork = kSinc ? kMinForkSincReads : kMinForkLinearReads;
    ForEachIndex(0, loopingVoiceCount, loopingVoiceCount >= kMinFork, [this](int i) {
        const float p = WrapPosition(phases[i] + outputs[i] * phaseStep, length);
        phases[i] = p;
        outputs[i] = ReadAt<kSinc>(p);
    });
    ForEachIndex(loopingVoiceCount, voiceCount, voiceCount - loopingVoiceCount >= kMinFork,
                 [this](int i) {
                     const float p = phases[i];
                     // Written so that a position that is not a number is idle too.
                     if (!(p >= 0.0f && p <= length)) {
                         outputs[i] = 0.0f;
                         return;
                     }
                     const float next = p + outputs[i] * phaseStep;
                     if (next >= 0.0f && next <= length) {
                         phases[i] = next;
                         outputs[i] = ReadAt<kSinc>(next);
                     } else {
                         // Past either end (or no longer a number): idle until the
                         // trigger starts the voice again.
                         phases[i] = -1.0f;
                         outputs[i] = 0.0f;
                     }
                 });
}

template <bool kSinc>
float WaveTableOSC::ReadAt(float p) const noexcept
{
    return kSinc ? ReadSinc(table.get(), sinc, lengthInt, p)
                 : ReadLinear(table.get(), lengthInt, p);
}

} // namespace DSP_OBJECTS
