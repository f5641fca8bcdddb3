#pragma once
// An effect's picture as a test without windows keeps it: the bytes of its
// file, where the window layer would decode an image.

#include "host/core/EffectPlugin.h"

#include <memory>
#include <string>

class PictureBytes final : public EffectPicture {
public:
    PictureBytes(std::string path, std::string bytes)
        : path(std::move(path)), bytes(std::move(bytes))
    {
    }
    const std::string& Path() const { return path; }
    std::size_t Size() const { return bytes.size(); }

private:
    std::string path;
    std::string bytes;
};

// The file's bytes, or null when it cannot be read.
std::unique_ptr<EffectPicture> LoadPictureBytes(const std::string& path);
