/*
 * Moves the host's settings between a HostSettings value and one registry key, one value at a time
 * through small typed helpers. LoadSettings puts every field at its default first and then lays
 * the stored values over them, so a value that is absent simply changes nothing. SaveSettings
 * writes the same value names back. The main dialog's rectangle is not part of the struct: it
 * leaves LoadSettings as the result and enters SaveSettings as its own parameter.
 */
#include "HostSettings.h"

#include "resources/HostStrings.h"

#include <algorithm>
#include <cstdint>

namespace {

using platform::RegistryKey;

constexpr ScreenRect kSentinel{0, 0, 100000, 100000};
// The settings' texts were read into 256-byte buffers: longer ones did not
// fit and kept the default.
constexpr std::size_t kMaxTextBytes = 255;

// Leaves the field untouched when the value is absent or too long, so the caller must have put the
// default there first. The limit counts UTF-8 bytes, not characters: 255 bytes are taken, 256 are
// not.
void ReadText(const RegistryKey& key, int nameId, std::string& field)
{
    const std::optional<std::string> text = key.ReadString(LoadHostStringUtf8(nameId));
    if (text && text->size() <= kMaxTextBytes)
        field = *text;
}

int ReadNumber(const RegistryKey& key, int nameId, int fallback)
{
    const std::optional<std::uint32_t> number = key.ReadDword(LoadHostStringUtf8(nameId));
    // The cast undoes the one in WriteNumber: a stored 0xFFFFFFF8 comes back as -8, so coordinates
    // left of or above the origin survive.
    return number ? static_cast<int>(*number) : fallback;
}

// Edges are read left, top, bottom, right, each over the sentinel's.
ScreenRect ReadRect(const RegistryKey& key, int leftId, int topId, int bottomId, int rightId)
{
    // Each absent edge falls back to its own sentinel edge, so a key with none of the four yields
    // exactly the sentinel.
    ScreenRect rect = kSentinel;
    rect.left = ReadNumber(key, leftId, rect.left);
    rect.top = ReadNumber(key, topId, rect.top);
    rect.bottom = ReadNumber(key, bottomId, rect.bottom);
    rect.right = ReadNumber(key, rightId, rect.right);
    return rect;
}

void WriteText(RegistryKey& key, int nameId, const std::string& text)
{
    key.WriteString(LoadHostStringUtf8(nameId), text);
}

void WriteNumber(RegistryKey& key, int nameId, int number)
{
    key.WriteDword(LoadHostStringUtf8(nameId), static_cast<std::uint32_t>(number));
}

// The ids come in the order left, top, bottom, right, while ScreenRect declares right before
// bottom. All are plain ints, so the compiler would not notice two swapped ids.
void WriteRect(RegistryKey& key, const ScreenRect& rect, int leftId, int topId, int bottomId,
               int rightId)
{
    WriteNumber(key, leftId, rect.left);
    WriteNumber(key, topId, rect.top);
    WriteNumber(key, bottomId, rect.bottom);
    WriteNumber(key, rightId, rect.right);
}

} // namespace

bool CountsAsStored(const ScreenRect& rect)
{
    constexpr int kProbe = 99999;
    // For a stored (10, 20, 500, 400) the test 99999 < 500 fails, so it counts as stored. An
    // all-zero rectangle is empty and counts as stored too.
    const bool contains = rect.left <= kProbe && kProbe < rect.right && rect.top <= kProbe
                          && kProbe < rect.bottom;
    return !contains;
}

std::optional<ScreenRect> LoadSettings(HostSettings& settings, const std::string& programFolder,
                                       const platform::RegistryRoot& root)
{
    // The reset comes before the key is opened, so the early return below leaves complete
    // defaults. `programFolder` must not refer to a string inside `settings`, or this line would
    // empty it.
    settings = HostSettings();
    settings.audioFilePath = programFolder;
    const RegistryKey key = RegistryKey::Create(root, LoadHostStringUtf8(kIdsSettingsKey));
    if (!key.IsOpen())
        return std::nullopt;

    ReadText(key, kIdsAudioFilePath, settings.audioFilePath);
    const ScreenRect main = ReadRect(key, kIdsMainDlgL, kIdsMainDlgT, kIdsMainDlgB, kIdsMainDlgR);
    const ScreenRect board = ReadRect(key, kIdsEnsouDlgL, kIdsEnsouDlgT, kIdsEnsouDlgB,
                                      kIdsEnsouDlgR);
    if (CountsAsStored(board))
        settings.boardRect = board;
    ReadText(key, kIdsAudioDeviceName, settings.audioDeviceName);
    ReadText(key, kIdsAudioIn1Name, settings.audioIn1Name);
    ReadText(key, kIdsAudioIn2Name, settings.audioIn2Name);
    ReadText(key, kIdsAudioOutName, settings.audioOutName);
    // The fallbacks here and below repeat the member initialisers in HostSettings and have to
    // change with them. With the clamps, a stored audio buffer size of 20000 becomes 10000 and a
    // recording buffer size of 0 becomes 1.
    settings.audioBufferSize = std::clamp(ReadNumber(key, kIdsAudioBufferSize, 0), 0,
                                          HostSettings::kMaxAudioBufferSize);
    settings.recBufferSize = std::clamp(ReadNumber(key, kIdsRecBufferSize, 60),
                                        HostSettings::kMinRecBufferSize,
                                        HostSettings::kMaxRecBufferSize);
    // These three are taken as stored, without a range check, so code that uses them can meet any
    // int.
    settings.recDataType = ReadNumber(key, kIdsRecDataType, 0);
    settings.processingLoad = ReadNumber(key, kIdsProcessingLoad, 1);
    settings.ensouWinSize = ReadNumber(key, kIdsEnsouWinSize, 0);
    if (CountsAsStored(main))
        return main;
    return std::nullopt;
}

void SaveSettings(const HostSettings& settings, const ScreenRect& mainRect,
                  const platform::RegistryRoot& root)
{
    RegistryKey key = RegistryKey::Create(root, LoadHostStringUtf8(kIdsSettingsKey));
    if (!key.IsOpen())
        return;
    WriteText(key, kIdsAudioFilePath, settings.audioFilePath);
    WriteRect(key, mainRect, kIdsMainDlgL, kIdsMainDlgT, kIdsMainDlgB, kIdsMainDlgR);
    WriteRect(key, settings.boardRect, kIdsEnsouDlgL, kIdsEnsouDlgT, kIdsEnsouDlgB, kIdsEnsouDlgR);
    WriteText(key, kIdsAudioDeviceName, settings.audioDeviceName);
    WriteText(key, kIdsAudioIn1Name, settings.audioIn1Name);
    WriteText(key, kIdsAudioIn2Name, settings.audioIn2Name);
    WriteText(key, kIdsAudioOutName, settings.audioOutName);
    WriteNumber(key, kIdsAudioBufferSize, settings.audioBufferSize);
    WriteNumber(key, kIdsRecBufferSize, settings.recBufferSize);
    WriteNumber(key, kIdsRecDataType, settings.recDataType);
    WriteNumber(key, kIdsProcessingLoad, settings.processingLoad);
    WriteNumber(key, kIdsEnsouWinSize, settings.ensouWinSize);
    key.Flush();
}
