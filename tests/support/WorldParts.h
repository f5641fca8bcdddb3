#pragma once
// The parts of a particle world as the tests and benchmarks build them
// through the exports: grains, zones with constant inputs and sensors, each
// made, set and appended to its world in one call.

#include "Network.h"

// A zone's rectangle: TOP ≤ y ≤ BOTTOM and LEFT ≤ x ≤ RIGHT.
struct Rect {
    float top;
    float bottom;
    float left;
    float right;
};

// A grain with its start position, velocity per second and amplitude.
inline int MakeGrain(Network& net, int world, float x, float y, float spdX, float spdY,
                     float amp = 1.0f)
{
    const int grain = net.Make(L"GRAIN");
    net.Set(grain, L"POS_X", x);
    net.Set(grain, L"POS_Y", y);
    net.Set(grain, L"SPD_X", spdX);
    net.Set(grain, L"SPD_Y", spdY);
    net.Set(grain, L"AMP", amp);
    net.Append(world, grain);
    return grain;
}

// A zone with its rectangle; the caller sets the rest.
inline int MakeZone(Network& net, int world, const wchar_t* key, Rect r)
{
    const int zone = net.Make(key);
    net.Set(zone, L"TOP", r.top);
    net.Set(zone, L"BOTTOM", r.bottom);
    net.Set(zone, L"LEFT", r.left);
    net.Set(zone, L"RIGHT", r.right);
    net.Append(world, zone);
    return zone;
}

// A reflector with constant inputs.
inline int MakeReflector(Network& net, int world, const wchar_t* key, Rect r, int direction,
                         float reflectance, float gain, float limitSpeed)
{
    const int zone = MakeZone(net, world, key, r);
    net.SetInt(zone, L"DIRECTION", direction);
    net.Set(zone, L"LIMIT_SPEED", limitSpeed);
    net.Base(zone, L"REFLECTANCE", reflectance);
    net.Base(zone, L"GAIN", gain);
    return zone;
}

// An accelerator with constant inputs.
inline int MakeAccelerator(Network& net, int world, const wchar_t* key, Rect r, float gain,
                           float acceleration, float angle)
{
    const int zone = MakeZone(net, world, key, r);
    net.Base(zone, L"GAIN", gain);
    net.Base(zone, L"ACCELERATION", acceleration);
    net.Base(zone, L"ANGLE", angle);
    return zone;
}

// A sensor at (x, y) with the given law; the caller sets scales and table.
inline int MakeSensor(Network& net, int world, int law, float x = 0.0f, float y = 0.0f)
{
    const int sensor = net.Make(L"SENSOR");
    net.SetInt(sensor, L"FUNCTION_TYPE", law);
    net.Base(sensor, L"POS_X", x);
    net.Base(sensor, L"POS_Y", y);
    net.Append(world, sensor);
    return sensor;
}
