// Discovery of the real plug-in in the program's own EFFECT/ folder, beside
// this test program as beside the host.

#include "host/core/EffectCatalog.h"
#include "platform/DynamicLibrary.h"
#include "platform/WideText.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Scans the EFFECT folder beside the test program with an EffectCatalog and holds the result
// against a fixed table. The scan must succeed without messages and yield as many entries as the
// table has rows. Then entry i is compared with row i, its names, picture, flags and folder, so
// the order of discovery is tested too.
TEST(RealPlugin, VarnoListsItsTwentyEffects)
{
    struct Row {
        const wchar_t* name;
        const wchar_t* picture;
        std::uint32_t input1Flags, input2Flags, effectFlags;
    };
    // The order is part of the expectation, since a row's position must equal the entry's
    // effectIndex. The three numbers are the flags of input 1, input 2 and the effect.
    const Row rows[] = {
        {L"進化的ボコーダ(ボーカル向け)", L"SHINKA1.JPEG", 3, 3, 0},
        {L"進化的ボコーダ(打楽器向け)", L"SHINKA1.JPEG", 3, 3, 0},
        {L"モータ", L"STRANGE_MOTOR1.JPEG", 0, 0, 0},
        {L"モータ２", L"STRANGE_MOTOR1.JPEG", 0, 0, 0},
        {L"モータ３", L"STRANGE_MOTOR1.JPEG", 0, 0, 0},
        {L"波しぶき", L"WAVE1.JPEG", 0, 0, 0},
        {L"琴", L"STRING1.JPEG", 0, 0, 0},
        {L"白亜紀", L"CRETA.JPEG", 0, 0, 0},
        {L"やまびこスクラッチ", L"YAMABIKO.JPEG", 7, 0, 0},
        {L"箱鳴りスクラッチ(LATENCY一定）", L"CONVOLVER.JPEG", 7, 6, 0},
        {L"箱鳴りスクラッチ(LATENCY最小）", L"CONVOLVER.JPEG", 7, 6, 0},
        {L"進化的テルミン", L"EVO_THEREMIN.JPEG", 2, 0, 0},
        {L"ボコーダ", L"VOCORDER.JPEG", 3, 3, 0},
        {L"ＦＭ混変調ボコーダ", L"VOCORDER.JPEG", 3, 0, 0},
        {L"ディレイの林", L"DELAY_MORI.JPEG", 3, 0, 0},
        {L"ディレイの森", L"DELAY_MORI.JPEG", 3, 0, 0},
        {L"変身するディレイ", L"DELAY_MORI.JPEG", 3, 0, 0},
        {L"リズミカルなディレイ（８ビート系１）", L"RHYTHM_DELAY.JPEG", 7, 0, 1},
        {L"リズミカルなディレイ（１６ビート系１）", L"RHYTHM_DELAY.JPEG", 7, 0, 1},
        {L"泡っぽいディレイ", L"GRANULAR1.JPEG", 7, 0, 0},
    };
    const std::string program = platform::ProgramFolder();
    EffectCatalog catalog;
    std::vector<ScanMessage> messages;
    ASSERT_TRUE(catalog.ScanEffectFolder(program, messages));
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(messages.empty()) << platform::ToUtf8(messages.front().text);
    // Stops the test on a wrong count, because the loop indexes Entries() by row.
    ASSERT_EQ(catalog.Entries().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const EffectEntry& entry = *catalog.Entries()[i];
        SCOPED_TRACE(entry.displayName);
        EXPECT_EQ(entry.effectIndex, static_cast<int>(i));
        // Wrapped in a wstring so that the characters are compared, not the pointers.
        EXPECT_EQ(std::wstring(GetEffectName(entry)), rows[i].name);
        EXPECT_EQ(entry.displayName, platform::ToUtf8(rows[i].name));
        EXPECT_EQ(std::wstring(entry.info.picture), rows[i].picture);
        EXPECT_EQ(entry.info.input1Flags, rows[i].input1Flags);
        EXPECT_EQ(entry.info.input2Flags, rows[i].input2Flags);
        EXPECT_EQ(entry.info.effectFlags, rows[i].effectFlags);
        EXPECT_EQ(entry.folder, program + "EFFECT/");
        // The play run loads the picture from there.
        EXPECT_TRUE(std::filesystem::exists(entry.folder + platform::ToUtf8(entry.info.picture)));
    }
}

} // namespace
