#pragma once
// Settings the world effects give their zones: a reflecting wall and a
// periodic accelerator, each a rectangle of the world's coordinate space.

#include "CalcObjectHandle.h"

struct ZoneRect {
    float top;
    float bottom;
    float left;
    float right;
};

void SetZoneRect(const CalcObjectHandle& zone, const ZoneRect& rect);

// An OT_REFLECTOR acting on x (DIRECTION 1) with its speed limit and
// rectangle; its REFLECTANCE and GAIN are connected separately.
void SetWall(const CalcObjectHandle& wall, float limitSpeed, const ZoneRect& rect);
// A wall's fixed REFLECTANCE, with GAIN 1.
void ConnectWall(const CalcObjectHandle& wall, float reflectance);
