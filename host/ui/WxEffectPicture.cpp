#include "WxEffectPicture.h"

#include <wx/log.h>

#include <filesystem>

std::unique_ptr<EffectPicture> LoadEffectPicture(const std::string& path)
{
    // wxWidgets would report a bad file in a box of its own.
    const wxLogNull quiet;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return nullptr;
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(path.c_str())) || !image.IsOk())
        return nullptr;
    return std::make_unique<WxEffectPicture>(std::move(image));
}
