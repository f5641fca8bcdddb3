#pragma once
// Shared by the particle-world tests: a low-density world built through the
// exports, whose grains, zones and sensor are made by the helpers of
// support/WorldParts.h, and whose signals of interest each feed an AUDIO_SEND of their own, so that
// one block gives one output plane per signal. Input planes are received
// before the world's step and the sends are made after the world, so the
// step reads this sample's inputs and the sends what the step wrote.

#include "support/WorldParts.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <vector>

class WorldRig {
public:
    explicit WorldRig(int samplingRate = 48000, int inputPlanes = 0,
                      const wchar_t* worldKey = L"LD_WORLD",
                      const EngineLibrary& engine = SharedEngine())
        : net(engine, samplingRate), inputs(MakeInputs(net, inputPlanes)), world(net.Make(worldKey))
    {
    }

    int Grain(float x, float y, float spdX, float spdY, float amp = 1.0f)
    {
        return MakeGrain(net, world, x, y, spdX, spdY, amp);
    }
    int Zone(const wchar_t* key, Rect r) { return MakeZone(net, world, key, r); }
    int Reflector(const wchar_t* key, Rect r, int direction, float reflectance, float gain,
                  float limitSpeed)
    {
        return MakeReflector(net, world, key, r, direction, reflectance, gain, limitSpeed);
    }
    int Accelerator(const wchar_t* key, Rect r, float gain, float acceleration, float angle)
    {
        return MakeAccelerator(net, world, key, r, gain, acceleration, angle);
    }
    int Sensor(int law, float x = 0.0f, float y = 0.0f)
    {
        return MakeSensor(net, world, law, x, y);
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
