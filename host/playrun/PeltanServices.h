#pragma once
// The services the program's windows call, over the host core: the settings
// store, the effect catalog of the program's EFFECT/ folder
// with the pictures of prepared effects, the hardware dialog's driver data,
// the messages other threads post, and the pieces of a play run.
// User-interface thread only.
//
// The audio devices come from the owner: the hardware dialog's catalog,
// and the factory of the play run's output; so do the effect pictures, in
// whatever form the owner's windows draw them.

#include "HostServices.h"
#include "PlayRunParts.h"
#include "host/core/EffectCatalog.h"

#include <memory>
#include <string>

class PeltanServices final : public HostServices {
public:
    PeltanServices(std::unique_ptr<AudioDeviceCatalog> devices, PictureLoader loadPicture,
                   PlayRunParts::OutputFactory makeOutput);
    ~PeltanServices() override;

    std::optional<ScreenRect> LoadSettings(HostSettings& settings) override;
    void SaveSettings(const HostSettings& settings, const ScreenRect& mainRect) override;
    ScanOutcome ScanEffects(std::vector<ListedEffect>& effects) override;
    void UnloadEffects() override;
    AudioDeviceCatalog& Devices() override { return *devices; }
    PlayRunServices& Play() override { return play; }
    std::optional<RunFailure> TakePostedMessage() override;
    const EffectPicture* Picture(int effect) override;
    bool Prepared(int effect) override;

private:
    EffectEntry* Entry(int effect) const;

    std::string programFolder; // ends with '/'
    std::unique_ptr<EffectCatalog> catalog;
    std::unique_ptr<AudioDeviceCatalog> devices;
    PlayRunParts play;
};
