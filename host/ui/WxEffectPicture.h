#pragma once
// An effect's picture as the performance window draws it, loaded through
// wxImage (JPEG, PNG and the other formats wxWidgets decodes).

#include "host/core/EffectPlugin.h"

#include <wx/image.h>

#include <memory>
#include <string>

class WxEffectPicture final : public EffectPicture {
public:
    explicit WxEffectPicture(wxImage image) : image(std::move(image)) { }
    const wxImage& Image() const { return image; }

private:
    wxImage image;
};

// The picture file at `path`, or null when it is missing, unreadable or not
// a picture. Nothing is shown here: the play run reports message 1000.
std::unique_ptr<EffectPicture> LoadEffectPicture(const std::string& path);
