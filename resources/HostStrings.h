#pragma once
// The host program's string table: the texts of its own messages, shown by
// id in message boxes, and the names of its settings-store key and values.
//
//   LoadHostString(1007)      -> L"音声出力の準備に失敗しました"
//   LoadHostStringUtf8(215)   -> "AudioDeviceName"
//
// Code that fails with a host message returns or throws the id (the
// HostStringId names below); the user-interface thread turns it into text.
// An id the table does not hold gives an empty text.

#include <initializer_list>
#include <string>

enum HostStringId : int {
    kIdsAboutMenuItem = 101,
    // Settings store: the key, then the value names.
    kIdsSettingsKey = 200,
    kIdsAudioBufferSize = 201,
    kIdsRecBufferSize = 202,
    kIdsMainDlgT = 203,
    kIdsMainDlgL = 204,
    kIdsMainDlgB = 205,
    kIdsMainDlgR = 206,
    kIdsEnsouDlgT = 207,
    kIdsEnsouDlgL = 208,
    kIdsEnsouDlgB = 209,
    kIdsEnsouDlgR = 210,
    kIdsRecDataType = 211,
    kIdsAudioFilePath = 212,
    kIdsAudioDeviceName = 215,
    kIdsAudioIn1Name = 216,
    kIdsAudioIn2Name = 217,
    kIdsAudioOutName = 218,
    kIdsProcessingLoad = 219,
    kIdsEnsouWinSize = 220,
    // Messages.
    kIdsDeviceInfoFailed = 997,
    kIdsUnknownError = 999,
    kIdsPictureNotLoaded = 1000,
    kIdsDllLoadFailed = 1001,
    kIdsOutputPrepareFailed = 1007,
    kIdsNoItemSelected = 1008,
    kIdsOutputFailed = 1013,
    // Reasons a device gives for refusing to play, shown after 1007.
    kIdsDriverNotFound = 1020,
    kIdsRateRefused = 1021,
    kIdsPortNotFound = 1022,
    kIdsBufferSizeRange = 1023,
    // The mark of a stored driver that cannot be used now.
    kIdsDeviceUnavailable = 1024,
    kIdsFileNotOpened = 2200,
    kIdsFileNotReadable = 2201,
    kIdsRecordingFileNotOpened = 2202,
    kIdsUnsupportedFileFormat = 2203,
    kIdsTempoOutOfRange = 2204,
    kIdsRecordingKeptIn = 2206,
    kIdsOutOfMemory = 3000,
    kIdsMmeDevice = 4000,
    // The program's own texts beyond its messages.
    kIdsRecordingFileTitle = 5001,
    // Followed by the folder the plug-ins were looked for in.
    kIdsNoEffectPlugin = 5002,
};

const wchar_t* LoadHostString(int id);
std::string LoadHostStringUtf8(int id);

// The message of `id` with the platform's own reason for the failure (the
// loader's text, ALSA's), as the performer reads it:
//   HostStringWithReason(999, L"x.so: cannot open shared object file")
//     -> L"不明なエラーです（理由：x.so: cannot open shared object file）"
// The message alone when the reason is empty.
std::wstring HostStringWithReason(int id, const std::wstring& reason);

// The text of `id` with its "%s" places filled in order:
//   FormatHostString(1022, {L"system:playback_3"})
//     -> L"ポート「system:playback_3」が見つかりません"
std::wstring FormatHostString(int id, std::initializer_list<std::wstring> values);
