#pragma once
// Control and command ids of the program's windows. They are the ids the
// windows have always had, so that handlers stay keyed by them.

namespace ids {

// Main dialog
inline constexpr int kPlay = 1000;
inline constexpr int kDirectRecording = 1016;
inline constexpr int kSource1Device = 1041;
inline constexpr int kSource2Device = 1042;
inline constexpr int kEffectList = 1060;
inline constexpr int kSource1File = 1061;
inline constexpr int kSource2File = 1062;
inline constexpr int kSource1Files = 1063;
inline constexpr int kSource2Files = 1064;
inline constexpr int kSource1Group = 1074;
inline constexpr int kSource2Group = 1075;
inline constexpr int kTap = 1078;
inline constexpr int kTempo = 1079;
inline constexpr int kTempoGroup = 1080;

// Settings menu and the About item
inline constexpr int kAbout = 16;
inline constexpr int kHardwareSettings = 32771;
inline constexpr int kAudioFolder = 32772;
inline constexpr int kDirectRecordingSettings = 32773;
inline constexpr int kProcessingLoad = 32774;
inline constexpr int kPerformanceScreen = 32775;

// wxWidgets takes menu ids below 0x7FFF only: a command is its menu item's
// id with the top bit dropped.
constexpr int MenuItem(int command)
{
    return command & 0x7FFF;
}

// Hardware dialog
inline constexpr int kInput1Port = 1055;
inline constexpr int kInput2Port = 1056;
inline constexpr int kOutputPort = 1057;
inline constexpr int kBufferSize = 1058;
inline constexpr int kDeviceList = 1059;

// Direct-recording dialog
inline constexpr int kRecordInt16 = 1034;
inline constexpr int kRecordFloat = 1035;
inline constexpr int kRecordBuffer = 1071;

// Processing-load and performance-screen dialogs
inline constexpr int kFirstChoice = 1041;
inline constexpr int kLoadMiddle = 1076;
inline constexpr int kLoadHeavy = 1077;
inline constexpr int kSizeNormal = 1081;
inline constexpr int kSizeHalf = 1082;

} // namespace ids
