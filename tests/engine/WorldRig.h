#pragma once
// Shared by the particle-world tests: a low-density world built through the
// exports, whose grains, zones and sensor are made by small helpers, and
// whose signals of interest each feed an AUDIO_SEND of their own, so that
// one block gives one output plane per signal. Input planes are received
// before the world's step and the sends are made after the world, so the
// step reads this sample's inputs and the sends what the step wrote.

#include "support/Network.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <vector>

struct Rect {
    float top;
    float bottom;
    float left;
    float right;
};

class WorldRig {
public:
    explicit WorldRig(int samplingRate = 48000, int inputPlanes = 0,
                      const wchar_t* worldKey = L"LD_WORLD",
                      const EngineLibrary& engine = SharedEngine())
        : net(engine, samplingRate), inputs(MakeInputs(net, inputPlanes)), world(net.Make(worldKey))
    {
    }

    // A grain of the world with its start position, velocity per second and
    // amplitude.
    int Grain(float x, float y, float spdX, float spdY, float amp = 1.0f)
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

    // A zone of the world with its rectangle; the caller sets the rest.
    int Zone(const wchar_t* key, Rect r)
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
    int Reflector(const wchar_t* key, Rect r, int direction, float reflectance, float gain,
                  float limitSpeed)
    {
        const int zone = Zone(key, r);
        net.SetInt(zone, L"DIRECTION", direction);
        net.Set(zone, L"LIMIT_SPEED", limitSpeed);
        net.Base(zone, L"REFLECTANCE", reflectance);
        net.Base(zone, L"GAIN", gain);
        return zone;
    }

    // An accelerator with constant inputs.
    int Accelerator(const wchar_t* key, Rect r, float gain, float acceleration, float angle)
    {
        const int zone = Zone(key, r);
        net.Base(zone, L"GAIN", gain);
        net.Base(zone, L"ACCELERATION", acceleration);
        net.Base(zone, L"ANGLE", angle);
        return zone;
    }

    // A sensor at (x, y) with the given law; the caller sets scales and table.
    int Sensor(int law, float x = 0.0f, float y = 0.0f)
    {
        const int sensor = net.Make(L"SENSOR");
        net.SetInt(sensor, L"FUNCTION_TYPE", law);
        net.Base(sensor, L"POS_X", x);
        net.Base(sensor, L"POS_Y", y);
        net.Append(world, sensor);
        return sensor;
    }

    // A sensor whose response is exactly 1 within 100 units of the origin
    // (law 5 over a table of ones), so each grain's INV_SENSE is its
    // amplitude.
    int AmplitudeProbe()
    {
        const int sensor = Sensor(5);
        net.SetBulk(sensor, L"TABLE", std::vector<float>(17, 1.0f));
        net.Set(sensor, L"SCALE", 0.01f);
        return sensor;
    }

    // Feeds `prop` of `object` to a new output plane; returns its index.
    int Tap(int object, const wchar_t* prop)
    {
        const int send = net.Make(L"AUDIO_SEND");
        net.Patch(object, prop, send, L"SEND");
        return planes++;
    }

    void Prepare() { ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText(); }

    // One block; row k of the result is plane k.
    std::vector<std::vector<float>> Run(int frames, const std::vector<float>& input = {})
    {
        const std::vector<float> flat = net.Run(frames, planes, input);
        std::vector<std::vector<float>> rows(static_cast<std::size_t>(planes));
        for (int k = 0; k < planes; ++k)
            rows[static_cast<std::size_t>(k)].assign(flat.begin() + k * frames,
                                                     flat.begin() + (k + 1) * frames);
        return rows;
    }

    Network net;
    // The AUDIO_RECEIVE objects of the input planes, in plane order.
    const std::vector<int> inputs;
    const int world;
    int planes = 0;

private:
    static std::vector<int> MakeInputs(Network& net, int count)
    {
        std::vector<int> made;
        for (int k = 0; k < count; ++k)
            made.push_back(net.Make(L"AUDIO_RECEIVE"));
        return made;
    }
};

// The text of a refused call: the message, then the context in parentheses.
inline std::wstring ErrorText(const wchar_t* message, const wchar_t* context = L"")
{
    return std::wstring(message) + L"(" + context + L")";
}
