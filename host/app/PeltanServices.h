#pragma once
// The program's services as the host core and the devices provide them:
// the settings store, the effect catalog of the program's EFFECT/ folder
// with the pictures of prepared effects, the hardware dialog's driver data,
// the messages other threads post, and the pieces of a play run.
// User-interface thread only.

#include "DriverCatalog.h"
#include "PlayRunParts.h"
#include "host/EffectCatalog.h"
#include "host/ui/HostServices.h"

#include <memory>
#include <string>

class PeltanServices final : public HostServices {
public:
    PeltanServices();
    ~PeltanServices() override;

    std::optional<ScreenRect> LoadSettings(HostSettings& settings) override;
    void SaveSettings(const HostSettings& settings, const ScreenRect& mainRect) override;
    ScanOutcome ScanEffects(std::vector<ListedEffect>& effects) override;
    void UnloadEffects() override;
    AudioDeviceCatalog& Devices() override { return devices; }
    PlayRunServices& Play() override { return play; }
    std::optional<RunFailure> TakePostedMessage() override;
    const wxImage* Picture(int effect) override;
    bool Prepared(int effect) override;

private:
    EffectEntry* Entry(int effect) const;

    std::string programFolder; // ends with '/'
    std::unique_ptr<EffectCatalog> catalog;
    DriverCatalog devices;
    PlayRunParts play;
};
