#pragma once
// Which source and tempo controls of the main dialog the selected effect
// enables, and which source buttons it forces on, from its EffectInfo flags.
// A disabled source button keeps its state: the play run decides each
// source by its buttons alone.

#include <cstdint>

struct SourceButtons {
    bool device = true; // "オーディオデバイスから"
    bool file = false;  // "ファイルから"
};

struct SourceControls {
    SourceButtons buttons;
    bool groupEnabled = false;
    bool deviceEnabled = false;
    bool fileEnabled = false;
    bool fileListEnabled = false;
};

struct EffectControls {
    SourceControls source[2];
    bool tempoEnabled = false; // the tempo field, its group and TAP
};

// `current` are the two sources' buttons as they stand.
EffectControls ApplyEffectFlags(std::uint32_t input1Flags, std::uint32_t input2Flags,
                                std::uint32_t effectFlags, const SourceButtons (&current)[2]);
