/*
 * Reads a whole file unchanged into a PictureBytes; an empty file gives an empty picture, not
 * null.
 */
#include "PictureBytes.h"

#include <fstream>
#include <sstream>

std::unique_ptr<EffectPicture> LoadPictureBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::make_unique<PictureBytes>(path, bytes.str());
}
