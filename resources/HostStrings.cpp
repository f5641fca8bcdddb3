/*
 * Finds the host's texts by id and builds finished messages from them. All the functions go
 * through LoadHostString, which scans one constant table. The others copy or convert what it
 * returns, so the table itself never changes.
 */
#include "HostStrings.h"

#include "platform/WideText.h"

namespace {

struct StringEntry {
    int id;
    const wchar_t* text;
};

constexpr StringEntry kHostStrings[] = {
    {kIdsAboutMenuItem, L"ペルタンのﾊﾞｰｼﾞｮﾝ情報(&A)..."},
    {kIdsSettingsKey, L"Software\\Ostralware2007\\DORVE\\AppInfo"},
    {kIdsAudioBufferSize, L"AudioBufferSize"},
    {kIdsRecBufferSize, L"RecBufferSize"},
    {kIdsMainDlgT, L"MainDlgT"},
    {kIdsMainDlgL, L"MainDlgL"},
    {kIdsMainDlgB, L"MainDlgB"},
    {kIdsMainDlgR, L"MainDlgR"},
    {kIdsEnsouDlgT, L"EnsouDlgT"},
    {kIdsEnsouDlgL, L"EnsouDlgL"},
    {kIdsEnsouDlgB, L"EnsouDlgB"},
    {kIdsEnsouDlgR, L"EnsouDlgR"},
    {kIdsRecDataType, L"RecDataType"},
    {kIdsAudioFilePath, L"AudioFile_Path"},
    {kIdsAudioDeviceName, L"AudioDeviceName"},
    {kIdsAudioIn1Name, L"AudioIn1Name"},
    {kIdsAudioIn2Name, L"AudioIn2Name"},
    {kIdsAudioOutName, L"AudioOutName"},
    {kIdsProcessingLoad, L"ProcessingLoad"},
    {kIdsEnsouWinSize, L"EnsouWinSize"},
    {kIdsDeviceInfoFailed, L"オーディオデバイスの情報取得に失敗しました"},
    {kIdsUnknownError, L"不明なエラーです"},
    {kIdsPictureNotLoaded, L"画像ファイルが読み込めませんでした"},
    {kIdsDllLoadFailed, L"DLLのロードに失敗しました。"},
    {kIdsOutputPrepareFailed, L"音声出力の準備に失敗しました"},
    {kIdsNoItemSelected, L"項目が選択されていません"},
    {kIdsOutputFailed, L"音声出力中にエラーが発生しました"},
    {kIdsDriverNotFound, L"ドライバ「%s」が見つかりません"},
    {kIdsRateRefused, L"デバイスが48000Hzで動作しません"},
    {kIdsPortNotFound, L"ポート「%s」が見つかりません"},
    {kIdsBufferSizeRange, L"バッファサイズの範囲は%s～%sサンプルです"},
    {kIdsDeviceUnavailable, L"%s（使用できません）"},
    {kIdsFileNotOpened, L"ファイルを開けませんでした"},
    {kIdsFileNotReadable, L"ファイルは読み取り可能な形式ではありません"},
    {kIdsRecordingFileNotOpened, L"出力対象ファイルを開けませんでした"},
    {kIdsUnsupportedFileFormat, L"対応していないファイル形式です"},
    {kIdsTempoOutOfRange, L"BPMの範囲は30～300です"},
    {kIdsRecordingKeptIn, L"録音は次のファイルに残っています"},
    {kIdsOutOfMemory, L"メモリ不足です"},
    {kIdsMmeDevice, L"MMEデバイス"},
    {kIdsRecordingFileTitle, L"録音ファイルの保存"},
    {kIdsNoEffectPlugin, L"エフェクトのプラグインが見つかりませんでした。プラグイン（."
                         L"so）を次のフォルダに置いてください：\n"},
};

} // namespace

// The first entry with the id wins, so ids should stay unique. The pointer is to a string literal:
// it is never null, lasts as long as the program and must not be freed.
const wchar_t* LoadHostString(int id)
{
    for (const StringEntry& entry : kHostStrings)
        if (entry.id == id)
            return entry.text;
    return L"";
}

std::string LoadHostStringUtf8(int id)
{
    return platform::ToUtf8(LoadHostString(id));
}

std::wstring HostStringWithReason(int id, const std::wstring& reason)
{
    std::wstring text = LoadHostString(id);
    // The brackets are added only around a real reason, so no empty pair appears.
    if (!reason.empty())
        text += L"（理由：" + reason + L"）";
    return text;
}

// Values beyond the number of places are ignored, and places without a value keep their "%s". The
// buffer size message with 64 and 2048 reads バッファサイズの範囲は64～2048サンプルです.
std::wstring FormatHostString(int id, std::initializer_list<std::wstring> values)
{
    std::wstring text = LoadHostString(id);
    std::size_t at = 0;
    for (const std::wstring& value : values) {
        at = text.find(L"%s", at);
        if (at == std::wstring::npos)
            break;
        text.replace(at, 2, value);
        // Continues behind the inserted value, so a "%s" inside a device name is not taken for the
        // next place.
        at += value.size();
    }
    return text;
}
