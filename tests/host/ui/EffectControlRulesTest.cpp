/*
 * Checks ApplyEffectFlags, which turns an effect's flag words and the present buttons into the new
 * buttons and the enabled state of each control. Each row gives the input and the full result for
 * both sources, and one loop compares them field by field, so a failure names the row, the source
 * and the field.
 */
#include "host/ui/logic/EffectControlRules.h"

#include <gtest/gtest.h>

namespace {

struct RuleCase {
    const char* what;
    // In f1 and f2, bit 0 allows the device and bit 1 the file: 1 or 2 forces that button, 3 keeps
    // the choice, 0 disables the group. So 6 (binary 110) means file only. The rows with e = 1
    // enable the tempo.
    std::uint32_t f1, f2, e;
    SourceButtons before[2];
    // The list needs both the file button on and files allowed; with flags 0 the button may stay
    // on while the list is off.
    SourceControls expect[2];
    bool tempo;
};

// SourceControls: {buttons {device, file}, group, device, file, list}
TEST(EffectControlRules, FlagsForceSingleKindsAndEnableWhatTheEffectTakes)
{
    const RuleCase cases[] = {
        {"source 1 file only",
         2,
         3,
         0,
         {{true, false}, {true, false}},
         {{{false, true}, true, false, true, true}, {{true, false}, true, true, true, false}},
         false},
        {"source 2 unused keeps its buttons",
         3,
         0,
         0,
         {{true, false}, {false, true}},
         {{{true, false}, true, true, true, false}, {{false, true}, false, false, false, false}},
         false},
        {"both kinds leave the choice; the list follows the file button",
         3,
         3,
         1,
         {{false, true}, {true, false}},
         {{{false, true}, true, true, true, true}, {{true, false}, true, true, true, false}},
         true},
        {"live only forces the device button",
         1,
         1,
         0,
         {{false, true}, {false, true}},
         {{{true, false}, true, true, false, false}, {{true, false}, true, true, false, false}},
         false},
        {"stereo file flags count as file",
         7,
         6,
         1,
         {{true, false}, {true, false}},
         {{{true, false}, true, true, true, false}, {{false, true}, true, false, true, true}},
         true},
        {"no sources at all",
         0,
         0,
         0,
         {{false, true}, {true, false}},
         {{{false, true}, false, false, false, false}, {{true, false}, false, false, false, false}},
         false},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const EffectControls got = ApplyEffectFlags(c.f1, c.f2, c.e, c.before);
        for (int s = 0; s < 2; ++s) {
            SCOPED_TRACE(testing::Message() << "source " << s + 1);
            const SourceControls& g = got.source[s];
            const SourceControls& x = c.expect[s];
            EXPECT_EQ(g.buttons.device, x.buttons.device);
            EXPECT_EQ(g.buttons.file, x.buttons.file);
            EXPECT_EQ(g.groupEnabled, x.groupEnabled);
            EXPECT_EQ(g.deviceEnabled, x.deviceEnabled);
            EXPECT_EQ(g.fileEnabled, x.fileEnabled);
            EXPECT_EQ(g.fileListEnabled, x.fileListEnabled);
        }
        EXPECT_EQ(got.tempoEnabled, c.tempo);
    }
}

} // namespace
