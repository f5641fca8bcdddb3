#pragma once
// The program's icon, drawn at whatever size the desktop asks for: a wave
// over a dark field, played by a pointer dot on its crest (the mouse plays
// the effects). Drawn by the program itself, so it stays sharp at every
// size and scale.

#include <wx/bitmap.h>
#include <wx/iconbndl.h>

// The icon `pixels` wide and high, with a transparent outside.
wxBitmap ProgramIcon(int pixels);
// The sizes a window manager picks from: 16 to 128 pixels.
wxIconBundle ProgramIcons();
