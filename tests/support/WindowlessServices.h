#pragma once
// The program's services as a test drives them without windows: the real
// effect catalog of the program's EFFECT/ folder and the real parts of a
// play run, with each effect picture read as plain bytes and no hardware
// dialog to serve. The test hands in the outputs.

#include "host/playrun/PeltanServices.h"

#include <memory>
#include <string>

// A picture as read from its file, bytes only.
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

std::unique_ptr<PeltanServices> WindowlessServices(PlayRunParts::OutputFactory makeOutput,
                                                   PictureLoader loadPicture = LoadPictureBytes);
