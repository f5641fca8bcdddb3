#pragma once
// Shared by the wave-table and wavetable-oscillator tests: a network whose
// signals of interest each feed an AUDIO_SEND of their own, so one block
// gives one output plane per signal, and a slow reference of the table
// reads built from the lookup-table and read formulas directly.

#include "support/Network.h"
#include "support/TeamSize.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <vector>

class WaveRig {
public:
    explicit WaveRig(int samplingRate = 48000) : net(SharedEngine(), samplingRate) { }

    // Feeds `prop` of `object` to a new output plane; returns its index.
    int Tap(int object, const wchar_t* prop = L"OUTPUT")
    {
        const int send = net.Make(L"AUDIO_SEND");
        net.Patch(object, prop, send, L"SEND");
        return planes++;
    }

    // One block; row k of the result is plane k.
    std::vector<std::vector<float>> Run(int frames)
    {
        const std::vector<float> flat = net.Run(frames, planes);
        std::vector<std::vector<float>> rows(static_cast<std::size_t>(planes));
        for (int k = 0; k < planes; ++k)
            rows[static_cast<std::size_t>(k)].assign(flat.begin() + k * frames,
                                                     flat.begin() + (k + 1) * frames);
        return rows;
    }

    // The same block as one flat array, for bitwise comparisons.
    std::vector<float> RunFlat(int frames) { return net.Run(frames, planes); }

    Network net;
    int planes = 0;
};

// A table 0, 1, 2, ..., count - 1: a linear read then returns the position
// itself wherever it lies between two neighbours that do not wrap.
inline std::vector<float> Ramp(int count, float scale = 1.0f, float offset = 0.0f)
{
    std::vector<float> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i)] = offset + scale * static_cast<float>(i);
    return values;
}

// The windowed-sinc kernel table, entry i for i from 0 to 32768, computed
// as the engine's preparation does.
inline const std::vector<float>& ReferenceSincKernel()
{
    static const std::vector<float> kernel = [] {
        constexpr int kN = 32768;
        std::vector<float> d(kN + 1);
        d[0] = 1.0f;
        d[kN] = 0.0f;
        for (int i = 1; i < kN; ++i) {
            const double x = i * 3.14159265358979;
            const double window = (std::cos(x * 0x1p-15) + 1.0) * 0.5;
            const double arg = x / 2730;
            const float v = static_cast<float>(std::sin(arg) / arg * window);
            d[static_cast<std::size_t>(i)] = std::fabs(v) < 1e-6f ? 0.0f : v;
        }
        return d;
    }();
    return kernel;
}

// The 16-tap read of `values` (cyclic) at position p in [0, N), written
// from its definition with explicit modular indexing instead of guards.
inline float ReferenceSincRead(const std::vector<float>& values, float p)
{
    const std::vector<float>& d = ReferenceSincKernel();
    const long n = static_cast<long>(values.size());
    const long k = static_cast<long>(p);
    float sum = 0.0f;
    for (long j = k; j < k + 16; ++j) {
        const long position = ((j - 8) % n + n) % n;
        const float x = std::fabs((static_cast<float>(j) - 8.0f - p) * 2730.0f);
        const long m = static_cast<long>(x);
        float weight = 0.0f;
        if (m < 32768) {
            const double f = x - static_cast<float>(m);
            weight = static_cast<float>(d[static_cast<std::size_t>(m)] * (1.0 - f)
                                        + d[static_cast<std::size_t>(m + 1)] * f);
        }
        sum = sum + weight * values[static_cast<std::size_t>(position)];
    }
    return sum;
}

// Runs `render` once per team size and expects the same bits each time.
template <typename Render>
void ExpectSameResultsForTeamSizes(const Render& render)
{
    std::vector<float> reference;
    for (const int threads : {1, 2, 4}) {
        SCOPED_TRACE(threads);
        const TeamSize team(threads);
        ASSERT_EQ(omp_get_max_threads(), threads);
        const std::vector<float> result = render();
        if (reference.empty()) {
            reference = result;
            continue;
        }
        ASSERT_EQ(result.size(), reference.size());
        // Bitwise, so that NaN patterns and signed zeros count as well.
        std::size_t differing = 0;
        for (std::size_t i = 0; i < result.size(); ++i)
            if (std::memcmp(&result[i], &reference[i], sizeof(float)) != 0)
                ++differing;
        EXPECT_EQ(differing, 0u);
    }
}
