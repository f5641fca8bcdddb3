#pragma once
// The parts of a low-density world that the world effects set up: zone
// rectangles, reflecting walls and reflectors of any direction, and
// grains.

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

// A reflector zone's settings: constant REFLECTANCE and GAIN inputs,
// DIRECTION, LIMIT_SPEED (units per second) and the rectangle.
struct ReflectorSettings {
    int direction;
    float reflectance;
    float gain;
    float limitSpeed;
    ZoneRect rect;
};
void SetReflector(const CalcObjectHandle& zone, const ReflectorSettings& settings);

// A grain's start: position in world units, velocity in units per second.
struct GrainStart {
    float posX;
    float posY;
    float speedX;
    float speedY;
};
// A GRAIN appended to `world` at once, its AMP left at its default.
CalcObjectHandle MakeGrain(dorve::DSPEngineClient& engine, const CalcObjectHandle& world,
                           const GrainStart& start);
