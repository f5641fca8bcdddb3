/*
 * Writes reflector settings into an existing zone and appends new grains to a world, one property
 * at a time.
 */
#include "GrainWorld.h"

#include "BuildingStages.h"

void SetReflector(const CalcObjectHandle& zone, const ReflectorSettings& settings)
{
    zone[L"DIRECTION"].SetInt(settings.direction);
    // Reflectance and gain are added constants, so a second call on the same zone would sum with
    // the first.
    zone[L"REFLECTANCE"].SetBase(settings.reflectance);
    zone[L"GAIN"].SetBase(settings.gain);
    zone[L"LIMIT_SPEED"].SetFloat(settings.limitSpeed);
    SetZoneRect(zone, settings.rect);
}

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
