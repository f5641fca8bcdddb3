// The host's string table: every id the host shows or reads by, with its
// text.

#include "resources/HostStrings.h"

#include <gtest/gtest.h>

namespace {

// Checks the host's texts against a second copy of the table kept here, so a changed text or a
// shifted id fails, and then how values are put into texts with "%s" places. Ids 200 to 220 hold
// the names under which the settings are stored, so they have to stay exactly as they are, while
// the later ids are mostly texts for the user. An intended change of a text has to be made here
// too.
TEST(HostStrings, EveryIdHasItsText)
{
    struct Row {
        int id;
        const wchar_t* text;
    };
    const Row rows[] = {
        {101, L"ペルタンのﾊﾞｰｼﾞｮﾝ情報(&A)..."},
        {200, L"Software\\Ostralware2007\\DORVE\\AppInfo"},
        {201, L"AudioBufferSize"},
        {202, L"RecBufferSize"},
        {203, L"MainDlgT"},
        {204, L"MainDlgL"},
        {205, L"MainDlgB"},
        {206, L"MainDlgR"},
        {207, L"EnsouDlgT"},
        {208, L"EnsouDlgL"},
        {209, L"EnsouDlgB"},
        {210, L"EnsouDlgR"},
        {211, L"RecDataType"},
        {212, L"AudioFile_Path"},
        {215, L"AudioDeviceName"},
        {216, L"AudioIn1Name"},
        {217, L"AudioIn2Name"},
        {218, L"AudioOutName"},
        {219, L"ProcessingLoad"},
        {220, L"EnsouWinSize"},
        {997, L"オーディオデバイスの情報取得に失敗しました"},
        {999, L"不明なエラーです"},
        {1000, L"画像ファイルが読み込めませんでした"},
        {1001, L"DLLのロードに失敗しました。"},
        {1007, L"音声出力の準備に失敗しました"},
        {1008, L"項目が選択されていません"},
        {1013, L"音声出力中にエラーが発生しました"},
        {1020, L"ドライバ「%s」が見つかりません"},
        {1021, L"デバイスが48000Hzで動作しません"},
        {1022, L"ポート「%s」が見つかりません"},
        {1023, L"バッファサイズの範囲は%s～%sサンプルです"},
        {1024, L"%s（使用できません）"},
        {2200, L"ファイルを開けませんでした"},
        {2201, L"ファイルは読み取り可能な形式ではありません"},
        {2202, L"出力対象ファイルを開けませんでした"},
        {2203, L"対応していないファイル形式です"},
        {2204, L"BPMの範囲は30～300です"},
        {3000, L"メモリ不足です"},
        {4000, L"MMEデバイス"},
        {5001, L"録音ファイルの保存"},
        {5002, L"エフェクトのプラグインが見つかりませんでした。プラグイン（."
               L"so）を次のフォルダに置いてください：\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // Compares the characters; EXPECT_EQ would compare the two pointers.
        EXPECT_STREQ(LoadHostString(row.id), row.text);
    }
    EXPECT_EQ(LoadHostStringUtf8(4000), "MMEデバイス");
    // An id in a gap of the table, here between 212 and 215, gives an empty text and not null,
    // which this check would refuse.
    EXPECT_STREQ(LoadHostString(213), L"");
    EXPECT_EQ(LoadHostStringUtf8(0), "");
}

TEST(HostStrings, FormatFillsThePlacesInOrder)
{
    // Text 1023 has two places, the lower and the upper bound, so values filled in the wrong order
    // would show.
    EXPECT_EQ(FormatHostString(1023, {L"8", L"10000"}),
              L"バッファサイズの範囲は8～10000サンプルです");
    EXPECT_EQ(FormatHostString(1024, {L"JACK"}), L"JACK（使用できません）");
    // A value that holds "%s" itself is not filled again; places without a
    // value stay as they are.
    EXPECT_EQ(FormatHostString(1022, {L"%s"}), L"ポート「%s」が見つかりません");
    EXPECT_EQ(FormatHostString(1023, {L"1"}), L"バッファサイズの範囲は1～%sサンプルです");
}

} // namespace
