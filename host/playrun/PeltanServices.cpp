/*
 * Adapts the effect catalog, the settings store and the posted-message queues to the windows'
 * interface. An effect is named by its index in the catalog's entries, and the play run and the
 * picture queries resolve that index through one lookup. The scan fills the catalog, and unloading
 * it makes each later lookup come back null.
 */
#include "PeltanServices.h"

#include "host/core/HostSettings.h"
#include "platform/DynamicLibrary.h"
#include "platform/PostedMessages.h"
#include "platform/WideText.h"
#include "resources/HostStrings.h"

#include <utility>

// The lambda looks the entry up when the play run asks, so it follows later scans and gets null
// after UnloadEffects.
PeltanServices::PeltanServices(std::unique_ptr<AudioDeviceCatalog> devices,
                               PictureLoader loadPicture, PlayRunParts::OutputFactory makeOutput)
    : programFolder(platform::ProgramFolder()), catalog(std::make_unique<EffectCatalog>()),
      devices(std::move(devices)), play([this](int effect) { return Entry(effect); },
                                        std::move(loadPicture), std::move(makeOutput))
{
}

PeltanServices::~PeltanServices() = default;

std::optional<ScreenRect> PeltanServices::LoadSettings(HostSettings& settings)
{
    // The audio folder defaults to the program's, kept without its slash.
    std::string folder = programFolder;
    // "/opt/x/" becomes "/opt/x", while a lone "/" stays, since dropping it would leave an empty
    // path.
    if (folder.size() > 1)
        folder.pop_back();
    return ::LoadSettings(settings, folder);
}

void PeltanServices::SaveSettings(const HostSettings& settings, const ScreenRect& mainRect)
{
    ::SaveSettings(settings, mainRect);
}

HostServices::ScanOutcome PeltanServices::ScanEffects(std::vector<ListedEffect>& effects)
{
    ScanOutcome outcome;
    std::vector<ScanMessage> messages;
    outcome.fatal = !catalog->ScanEffectFolder(programFolder, messages);
    for (const ScanMessage& message : messages)
        outcome.messages.push_back(RunFailure::Text(message.text));
    // Appended in catalog order without clearing: list positions match the indices Entry takes
    // only if the caller passes an empty list.
    for (const auto& entry : catalog->Entries())
        effects.push_back({entry->displayName, entry->info});
    // An empty effect list would otherwise leave the performer only the
    // play button's "nothing selected".
    if (!outcome.fatal && effects.empty())
        outcome.messages.push_back(RunFailure::Text(
            LoadHostString(kIdsNoEffectPlugin) + platform::FromUtf8(EffectFolder(programFolder))));
    return outcome;
}

void PeltanServices::UnloadEffects()
{
    // Every plug-in is stopped and unloaded in load order, then the entries
    // are freed.
    catalog.reset();
}

std::optional<RunFailure> PeltanServices::TakePostedMessage()
{
    // Ids go before texts whatever order they were posted in, one message per call; id 0 means
    // none is waiting.
    if (const int id = platform::TakePostedMessageId())
        return RunFailure::Message(id);
    if (auto text = platform::TakePostedMessageText())
        return RunFailure::Text(std::move(*text));
    return std::nullopt;
}

// Null for an index outside the entries: with three, 0 to 2 resolve, -1 and 3 do not. The catalog
// owns the result, which dies with it.
EffectEntry* PeltanServices::Entry(int effect) const
{
    if (!catalog || effect < 0 || static_cast<std::size_t>(effect) >= catalog->Entries().size())
        return nullptr;
    return catalog->Entries()[static_cast<std::size_t>(effect)].get();
}

const EffectPicture* PeltanServices::Picture(int effect)
{
    const EffectEntry* entry = Entry(effect);
    if (entry == nullptr || !entry->prepared)
        return nullptr;
    return entry->picture.get();
}

bool PeltanServices::Prepared(int effect)
{
    const EffectEntry* entry = Entry(effect);
    return entry != nullptr && entry->prepared;
}
