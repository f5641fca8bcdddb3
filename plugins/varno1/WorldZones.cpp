#include "WorldZones.h"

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

void ConnectWall(const CalcObjectHandle& wall, float reflectance)
{
    wall[L"REFLECTANCE"].SetBase(reflectance);
    wall[L"GAIN"].SetBase(1.0f);
}
