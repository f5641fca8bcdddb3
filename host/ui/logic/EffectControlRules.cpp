#include "EffectControlRules.h"

#include "plugins/EffectInterface.h"

namespace {

SourceControls ApplySource(std::uint32_t flags, SourceButtons buttons)
{
    const bool live = (flags & kSourceLive) != 0;
    const bool file = (flags & kSourceFile) != 0;
    // Only a source with a single allowed kind is forced; with both (or
    // neither) the performer's last choice stays.
    if (live && !file)
        buttons = {true, false};
    else if (file && !live)
        buttons = {false, true};
    SourceControls c;
    c.buttons = buttons;
    c.groupEnabled = flags != 0;
    c.deviceEnabled = live;
    c.fileEnabled = file;
    c.fileListEnabled = file && buttons.file;
    return c;
}

} // namespace

EffectControls ApplyEffectFlags(std::uint32_t input1Flags, std::uint32_t input2Flags,
                                std::uint32_t effectFlags, const SourceButtons (&current)[2])
{
    EffectControls c;
    c.source[0] = ApplySource(input1Flags, current[0]);
    c.source[1] = ApplySource(input2Flags, current[1]);
    c.tempoEnabled = (effectFlags & kEffectUsesTempo) != 0;
    return c;
}
