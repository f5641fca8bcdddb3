#pragma once
// The parts of a low-density world that the delay effects set up:
// reflector zones of any direction, and grains.

#include "CalcObjectHandle.h"
#include "WorldZones.h"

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
