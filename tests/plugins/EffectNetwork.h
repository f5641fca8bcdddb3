#pragma once
// The fixture of the network tests: a builder runs against the engine under
// a recording wrapper, and the network it made is prepared and stopped, so
// the engine accepts what was recorded.

#include "NetworkRecorder.h"

#include "plugins/varno1/BuildParams.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using Recorder = NetworkRecorder;

class EffectNetwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(engine.Load(), 0);
        ASSERT_EQ(engine.SetSamplingRate(48000), 0);
    }

    // Builds with `builder`, then prepares and stops the network.
    void Build(EffectBuilder builder, const BuildParams& params, int variant = 0)
    {
        recorder.reset();
        engine.ClearCalcObjects();
        recorder.emplace(engine);
        try {
            builder(params, &engine, variant);
            engine.PrepareDSP();
        } catch (const dorve::Exception& e) {
            FAIL() << "refused: " << testing::PrintToString(std::wstring(e.text));
        }
        engine.StopDSP();
    }

    const Recorder& Net() const { return *recorder; }

    dorve::DSPEngineClient engine;
    std::optional<Recorder> recorder;
};

inline BuildParams Live(int load = 1, float tempo = 120.0f)
{
    BuildParams p{};
    p.noSecondLiveInput = 0;
    p.tempo = tempo;
    p.processingLoad = load;
    p.samplingRate = 48000;
    return p;
}

// A planar table of `planes` planes whose values tell plane and frame apart.
inline std::vector<float> Table(int frames, int planes)
{
    std::vector<float> t(static_cast<std::size_t>(frames * planes));
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<float>(i % 1000) / 1000.0f - 0.5f;
    return t;
}
