#pragma once
// The program's services as a test drives them without windows: the real
// effect catalog of the program's EFFECT/ folder and the real parts of a
// play run, with each effect picture read as plain bytes and no hardware
// dialog to serve. The test hands in the outputs.

#include "PictureBytes.h"
#include "host/playrun/PeltanServices.h"

#include <memory>
#include <string>

std::unique_ptr<PeltanServices> WindowlessServices(PlayRunParts::OutputFactory makeOutput,
                                                   PictureLoader loadPicture = LoadPictureBytes);
