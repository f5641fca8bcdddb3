// The filter's group and chain steps in both forms, the SSE2 one and the
// AVX2 one (where the processor has it), against the filters run one object
// at a time: the same bits, sample by sample, for settings that reach every
// path of the sine and cosine (ordinary, near a midpoint, beyond the fast
// path, not a number), settings held while the last angle's sine and
// cosine are taken again, Q of 0, silences and inputs that poison a
// history; runs of three groups of independent filters, and of twelve
// filters in a chain, each taking its INPUT from the one before, from -0
// on.

#include "engine/core/DSPOpcode.h"
#include "engine/core/SinglePrecisionSine.h"
#include "engine/core/StepGroup.h"
#include "engine/core/StepGroups.h"
#include "engine/dsp_objects/IIRFilter.h"
#include "engine/simd/ProcessorFeatures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using DSP_OBJECTS::IIRFilter;
using Step = DSPEngine::structDSP_STEP;
using Term = DSPEngine::structPATCHING_ROW;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

bool SameBits(float a, float b)
{
    if (std::isnan(a) && std::isnan(b))
        return true;
    std::uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

using Body = void (*)(IIRFilter&, const Term*, float*);

// The bodies are always inlined: these give them addresses.
void LowPass(IIRFilter& f, const Term* inputs, float* output)
{
    f.LowPass(inputs, output);
}

void HighPass(IIRFilter& f, const Term* inputs, float* output)
{
    f.HighPass(inputs, output);
}

void BandPass(IIRFilter& f, const Term* inputs, float* output)
{
    f.BandPass(inputs, output);
}

struct Type {
    int opcode;
    Body body;
    IIRFilter::FilterType kernels;
    int groupOpcode;
    int chainOpcode;
};

const Type kTypes[] = {
    {kOpFilterLowPass, LowPass, IIRFilter::kLowPassType, kOpFilterLowPassGroup,
     kOpFilterLowPassChain},
    {kOpFilterHighPass, HighPass, IIRFilter::kHighPassType, kOpFilterHighPassGroup,
     kOpFilterHighPassChain},
    {kOpFilterBandPass, BandPass, IIRFilter::kBandPassType, kOpFilterBandPassGroup,
     kOpFilterBandPassChain},
};

// Twelve filters of one type, three groups of four in a run: INPUT, FREQ and
// Q each a port with a gain and a base, as the compiler lays them out. In a
// chain each INPUT reads the output before it, most at gain 1 and base 0
// (the lanes a run links), the ninth at another gain and base and the
// tenth with a second term on its own cell: the first and third groups
// take the lane-by-lane path, the second the linked one.
constexpr int kFilters = 12;
constexpr int kGroups = kFilters / 4;

class Filters {
public:
    Filters(int opcode, bool chain)
    {
        for (int k = 0; k < kFilters; ++k) {
            IIRFilter& f = bodies[k];
            f.y1 = f.y2 = f.x1 = f.x2 = 0.0f;
            f.angularFactor = static_cast<float>(2.0 * 3.14159265358979 / 48000.0f);
            f.lastAngle = 0.0f;
            f.lastSine = 0.0f;
            f.lastCosine = 1.0f;
            Term* t = terms[k];
            const bool linked = chain && k > 0;
            t[0] = Term{1, linked ? &output[k - 1] : &input[k], {k == 8 ? 0.5f : 1.0f}};
            int next = 1;
            if (chain && k == 9)
                t[next++] = Term{1, &input[k], {0.5f}};
            t[next++] = Term{0, nullptr, {chain && k == 8 ? 0.25f : 0.0f}};
            t[next++] = Term{1, &freqHz[k], {1.0f}};
            t[next++] = Term{0, nullptr, {0.0f}};
            t[next++] = Term{1, &q[k], {0.5f}};
            t[next++] = Term{0, nullptr, {0.25f}};
            program[k] = Step{opcode, &bodies[k], &output[k], terms[k]};
        }
        program[kFilters] = Step{0, nullptr, nullptr, nullptr};
    }

    // The groups the compiler forms of the twelve, with their state taken
    // over (it rewrites a copy of the program), their code and the run.
    std::vector<StepGroup> Groups(int& opcode)
    {
        DSPEngine engine;
        Step steps[kFilters + 1];
        std::memcpy(steps, program, sizeof steps);
        EXPECT_EQ(step_groups::Form(engine, steps, kFilters + 1), 0);
        opcode = steps[0].opcode;
        EXPECT_NE(engine.groups, nullptr);
        EXPECT_EQ(engine.groups[0].run, kGroups);
        return {engine.groups.get(), engine.groups.get() + kGroups};
    }

    float input[kFilters] = {};
    float freqHz[kFilters] = {};
    float q[kFilters] = {};
    float output[kFilters] = {};
    IIRFilter bodies[kFilters];
    Term terms[kFilters][8];
    Step program[kFilters + 1];
};

// Lanes 0 of each group sweep the audio range, lanes 1 run below 0 and
// above half the sampling rate, lanes 2 step through the special settings,
// each held for 50 samples, lanes 3 move Q through 0 and NaN; every 400
// samples all settings rest for 100, so that the last angles' sines and
// cosines are taken again, one lane or all at once, and every 1000 the
// inputs fall silent for 30 samples. A NaN input poisons the last filter
// near the end. In a chain, where a filter that goes wrong takes all after
// it along, the first two groups keep to settings that stay finite; the
// second group's lane 2 starts at 24000 Hz, where a high-pass filter's b0
// and b1 are zeros of opposite signs: from zero histories it gives zeros of
// either sign, which the next filter's INPUT turns into +0.
void Set(Filters& f, bool chain, int n, std::mt19937& random)
{
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int k = 0; k < kFilters; ++k)
        f.input[k] = n % 1000 >= 970 ? 0.0f : noise(random);
    if (n == 3900)
        f.input[kFilters - 1] = kNaN;
    if (n % 400 >= 300)
        return;
    const float special[] = {0.0f, kNaN, kInf, -kInf, 1.0e9f, 24000.0f, 5.0f, 1.0e-3f, 3.0e4f};
    const float finite[] = {24000.0f, 5.0f, 1.0e-3f, 12000.0f, 300.0f};
    const float t = static_cast<float>(n) / 4000.0f;
    for (int g = 0; g < kGroups; ++g) {
        const bool steady = chain && g < kGroups - 1;
        float* freqHz = f.freqHz + 4 * g;
        float* q = f.q + 4 * g;
        freqHz[0] = 20.0f * std::pow(1000.0f, t) + noise(random);
        freqHz[1] = steady ? 100.0f + 20000.0f * t
                           : -3000.0f + 63000.0f * t + 10.0f * noise(random);
        freqHz[2] = steady ? finite[1 - g + (n / 300) % 4] : special[(n / 50 + g) % 9];
        freqHz[3] = 1000.0f * static_cast<float>(g + 1) + 900.0f * noise(random);
        q[0] = 1.5f + noise(random);
        q[1] = 4.0f;
        q[2] = 1.0f;
        q[3] = steady         ? 2.0f + noise(random)
               : n % 700 == 5 ? 0.0f
               : n % 900 == 7 ? kNaN
                              : 2.0f + noise(random);
    }
}

TEST(IIRFilterGroupForms, BothFormsGiveTheBitsOfTheFiltersOneByOne)
{
    const bool wide = simd::kHasAvx2;
    for (const Type& type : kTypes) {
        for (const bool chain : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "opcode " << type.opcode << (chain ? ", chain" : ""));
            Filters f(type.opcode, chain);
            int opcode = 0;
            std::vector<StepGroup> sse2 = f.Groups(opcode);
            std::vector<StepGroup> avx2 = f.Groups(opcode);
            EXPECT_EQ(opcode, chain ? type.chainOpcode : type.groupOpcode);
            const auto run = [chain, &type](const IIRFilter::GroupKernels& kernels,
                                            std::vector<StepGroup>& g) {
                (chain ? kernels.chains : kernels.groups)[type.kernels](g.data(), kGroups);
            };
            IIRFilter scalar[kFilters];
            std::memcpy(scalar, f.bodies, sizeof scalar);
            // The same filters with the last angle forgotten before every
            // sample: a signalling NaN, which no product of two floats gives.
            IIRFilter uncached[kFilters];
            std::memcpy(uncached, f.bodies, sizeof uncached);
            std::mt19937 random(11);
            int mismatches = 0;
            int minusZeros = 0;
            for (int n = 0; n < 4000 && mismatches < 5; ++n) {
                Set(f, chain, n, random);
                float fresh[kFilters];
                for (int k = 0; k < kFilters; ++k) {
                    uncached[k].lastAngle = std::bit_cast<float>(0x7fa00001u);
                    type.body(uncached[k], f.terms[k], &f.output[k]);
                    fresh[k] = f.output[k];
                }
                float expected[kFilters];
                for (int k = 0; k < kFilters; ++k) {
                    type.body(scalar[k], f.terms[k], &f.output[k]);
                    expected[k] = f.output[k];
                    minusZeros += std::bit_cast<std::uint32_t>(expected[k]) == 0x80000000u;
                }
                run(IIRFilter::kSse2Kernels, sse2);
                float lanes[kFilters];
                std::memcpy(lanes, f.output, sizeof lanes);
                if (wide)
                    run(IIRFilter::kAvx2Kernels, avx2);
                for (int k = 0; k < kFilters; ++k) {
                    const StepGroup& g = sse2[static_cast<std::size_t>(k / 4)];
                    const bool same = SameBits(expected[k], fresh[k])
                                      && SameBits(scalar[k].lastSine, uncached[k].lastSine)
                                      && SameBits(scalar[k].lastCosine, uncached[k].lastCosine)
                                      && SameBits(lanes[k], expected[k])
                                      && (!wide || SameBits(f.output[k], expected[k]))
                                      && SameBits(g.state[IIRFilter::kY2Row][k % 4], scalar[k].y2)
                                      && SameBits(g.state[IIRFilter::kX1Row][k % 4], scalar[k].x1);
                    if (!same) {
                        ++mismatches;
                        ADD_FAILURE() << "sample " << n << " filter " << k << ": uncached "
                                      << fresh[k] << ", one by one " << expected[k] << ", SSE2 "
                                      << lanes[k] << ", AVX2 " << f.output[k];
                    }
                }
            }
            // The settings reached the histories: the first filter still
            // sounds, on its own input the last ends poisoned, a chain's
            // first two groups stay finite, and a chain of high-pass
            // filters passed on zeros of both signs.
            EXPECT_TRUE(std::isfinite(scalar[0].y1));
            if (!chain) {
                EXPECT_TRUE(std::isnan(scalar[kFilters - 1].y1));
            } else {
                EXPECT_TRUE(std::isfinite(scalar[7].y1));
            }
            if (chain && type.opcode == kOpFilterHighPass) {
                EXPECT_GT(minusZeros, 0);
            }
        }
    }
}

} // namespace
