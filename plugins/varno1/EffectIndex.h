#pragma once
// VARNO1's effects by name: a name's value is the effect's index, the
// position of its row in the effect table and the number the host passes
// to Prepare. The table is built by these names, so tests that need one
// effect name it here instead of counting rows.

namespace effect_row {

enum : int {
    kEvoVocoderVocal,
    kEvoVocoderPercussion,
    kMotor,
    kMotor2,
    kMotor3,
    kSeaSpray,
    kKoto,
    kCretaceous,
    kEchoScratch,
    kBoxScratchConstantLatency,
    kBoxScratchMinimalLatency,
    kEvoTheremin,
    kVocoder,
    kFmCrossVocoder,
    kDelayGrove,
    kDelayForest,
    kMorphingDelay,
    kRhythmDelay8,
    kRhythmDelay16,
    kBubbleDelay,
    kCount
};

} // namespace effect_row

inline constexpr int kEffectCount = effect_row::kCount;
