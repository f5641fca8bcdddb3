/*
 * Writes the start values of zones and grains into engine objects. A wall takes two calls, SetWall
 * for direction, speed limit and rectangle and ConnectWall for reflectance and gain, while
 * SetReflector covers all five.
 */
#include "WorldZones.h"

#include "BuildingStages.h"

void SetZoneRect(const CalcObjectHandle& zone, const ZoneRect& rect)
{
    zone[L"TOP"].SetFloat(rect.top);
    zone[L"BOTTOM"].SetFloat(rect.bottom);
    zone[L"LEFT"].SetFloat(rect.left);
    zone[L"RIGHT"].SetFloat(rect.right);
}

void SetWall(const CalcObjectHandle& wall, float limitSpeed, const ZoneRect& rect)
{
    wall[L"DIRECTION"].SetInt(1);
    wall[L"LIMIT_SPEED"].SetFloat(limitSpeed);
    SetZoneRect(wall, rect);
}

// Gain is fixed at 1, so reflectance alone sets the strength: sea spray passes 0.25 for its
// damper, 3.8 and 3.92 for its boosting walls.
void ConnectWall(const CalcObjectHandle& wall, float reflectance)
{
    wall[L"REFLECTANCE"].SetBase(reflectance);
    wall[L"GAIN"].SetBase(1.0f);
}

void SetReflector(const CalcObjectHandle& zone, const ReflectorSettings& settings)
{
    zone[L"DIRECTION"].SetInt(settings.direction);
    zone[L"REFLECTANCE"].SetBase(settings.reflectance);
    zone[L"GAIN"].SetBase(settings.gain);
    zone[L"LIMIT_SPEED"].SetFloat(settings.limitSpeed);
    SetZoneRect(zone, settings.rect);
}

// AMP is left untouched; MakeCrowdGrain sets it on the returned handle.
CalcObjectHandle MakeGrain(dorve::DSPEngineClient& engine, const CalcObjectHandle& world,
                           const GrainStart& start)
{
    const CalcObjectHandle grain = MakeChild(engine, L"GRAIN", world);
    grain[L"POS_X"].SetFloat(start.posX);
    grain[L"POS_Y"].SetFloat(start.posY);
    grain[L"SPD_X"].SetFloat(start.speedX);
    grain[L"SPD_Y"].SetFloat(start.speedY);
    return grain;
}
