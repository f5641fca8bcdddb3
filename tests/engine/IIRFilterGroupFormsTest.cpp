// The filter's group and chain steps in both forms, the SSE2 one and the
// AVX2 one (where the processor has it), against the filters run one object
// at a time: the same bits, sample by sample, for settings that reach every
// path of the sine and cosine (ordinary, near a midpoint, beyond the fast
// path, not a number), settings held while the last angle's sine and
// cosine are taken again, Q of 0, and inputs that poison a history; four
// independent filters, and four in a chain, each taking its INPUT from the
// one before.

#include "engine/core/DSPOpcode.h"
#include "engine/core/SinglePrecisionSine.h"
#include "engine/core/StepGroup.h"
#include "engine/core/StepGroups.h"
#include "engine/dsp_objects/IIRFilter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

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

using GroupRun = void (*)(StepGroup*, int) noexcept;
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
    int groupOpcode;
    GroupRun sse2Groups, avx2Groups;
    int chainOpcode;
    GroupRun sse2Chains, avx2Chains;
};

const Type kTypes[] = {
    {kOpFilterLowPass, LowPass, kOpFilterLowPassGroup, IIRFilter::LowPassGroupsSse2,
     IIRFilter::LowPassGroupsAvx2, kOpFilterLowPassChain, IIRFilter::LowPassChainsSse2,
     IIRFilter::LowPassChainsAvx2},
    {kOpFilterHighPass, HighPass, kOpFilterHighPassGroup, IIRFilter::HighPassGroupsSse2,
     IIRFilter::HighPassGroupsAvx2, kOpFilterHighPassChain, IIRFilter::HighPassChainsSse2,
     IIRFilter::HighPassChainsAvx2},
    {kOpFilterBandPass, BandPass, kOpFilterBandPassGroup, IIRFilter::BandPassGroupsSse2,
     IIRFilter::BandPassGroupsAvx2, kOpFilterBandPassChain, IIRFilter::BandPassChainsSse2,
     IIRFilter::BandPassChainsAvx2},
};

// Four filters of one type on cells of their own: INPUT, FREQ and Q each a
// one-term port with a gain and a base, as the compiler lays them out; in a
// chain, the INPUT of each but the first reads the output of the one before.
class FourFilters {
public:
    FourFilters(int opcode, bool chain)
    {
        for (int k = 0; k < 4; ++k) {
            IIRFilter& f = bodies[k];
            f.y1 = f.y2 = f.x1 = f.x2 = 0.0f;
            f.angularFactor = static_cast<float>(2.0 * 3.14159265358979 / 48000.0f);
            f.lastAngle = 0.0f;
            f.lastSine = 0.0f;
            f.lastCosine = 1.0f;
            Term* t = terms[k];
            t[0] = Term{1, chain && k > 0 ? &output[k - 1] : &input[k], {1.0f}};
            t[1] = Term{0, nullptr, {0.0f}};
            t[2] = Term{1, &freqHz[k], {1.0f}};
            t[3] = Term{0, nullptr, {0.0f}};
            t[4] = Term{1, &q[k], {0.5f}};
            t[5] = Term{0, nullptr, {0.25f}};
            program[k] = Step{opcode, &bodies[k], &output[k], terms[k]};
        }
        program[4] = Step{0, nullptr, nullptr, nullptr};
    }

    // The group the compiler forms of the four, with their state taken over
    // (it rewrites a copy of the program), and its code.
    StepGroup Group(int& opcode)
    {
        DSPEngine engine;
        Step steps[5];
        std::memcpy(steps, program, sizeof steps);
        EXPECT_EQ(step_groups::Form(engine, steps, 5), 0);
        opcode = steps[0].opcode;
        EXPECT_NE(engine.groups, nullptr);
        StepGroup group = *engine.groups;
        return group;
    }

    float input[4] = {};
    float freqHz[4] = {};
    float q[4] = {};
    float output[4] = {};
    IIRFilter bodies[4];
    Term terms[4][6];
    Step program[5];
};

// Lane 0 sweeps the audio range, lane 1 runs below 0 and above half the
// sampling rate, lane 2 steps through the special settings, each held for
// 50 samples, lane 3 moves Q through 0 and NaN; every 400 samples all four
// settings rest for 100, so that the last angles' sines and cosines are
// taken again, one lane or all four at once. A NaN input poisons lane 3
// near the end.
void Set(FourFilters& f, int n, std::mt19937& random)
{
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int k = 0; k < 4; ++k)
        f.input[k] = noise(random);
    if (n == 3900)
        f.input[3] = kNaN;
    if (n % 400 >= 300)
        return;
    const float special[] = {0.0f, kNaN, kInf, -kInf, 1.0e9f, 24000.0f, 5.0f, 1.0e-3f, 3.0e4f};
    const float t = static_cast<float>(n) / 4000.0f;
    f.freqHz[0] = 20.0f * std::pow(1000.0f, t) + noise(random);
    f.freqHz[1] = -3000.0f + 63000.0f * t + 10.0f * noise(random);
    f.freqHz[2] = special[(n / 50) % 9];
    f.freqHz[3] = 1000.0f + 900.0f * noise(random);
    f.q[0] = 1.5f + noise(random);
    f.q[1] = 4.0f;
    f.q[2] = 1.0f;
    f.q[3] = n % 700 == 5 ? 0.0f : n % 900 == 7 ? kNaN : 2.0f + noise(random);
}

TEST(IIRFilterGroupForms, BothFormsGiveTheBitsOfTheFiltersOneByOne)
{
    const bool wide = float_sine::kWideLanes;
    for (const Type& type : kTypes) {
        for (const bool chain : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "opcode " << type.opcode << (chain ? ", chain" : ""));
            FourFilters f(type.opcode, chain);
            int opcode = 0;
            StepGroup sse2 = f.Group(opcode);
            StepGroup avx2 = f.Group(opcode);
            EXPECT_EQ(opcode, chain ? type.chainOpcode : type.groupOpcode);
            // A group runs as a run of one.
            const auto step = [chain](GroupRun chains, GroupRun groups, StepGroup& g) {
                (chain ? chains : groups)(&g, 1);
            };
            IIRFilter scalar[4];
            std::memcpy(scalar, f.bodies, sizeof scalar);
            // The same filters with the last angle forgotten before every
            // sample: a signalling NaN, which no product of two floats gives.
            IIRFilter uncached[4];
            std::memcpy(uncached, f.bodies, sizeof uncached);
            std::mt19937 random(11);
            int mismatches = 0;
            for (int n = 0; n < 4000 && mismatches < 5; ++n) {
                Set(f, n, random);
                float fresh[4];
                for (int k = 0; k < 4; ++k) {
                    uncached[k].lastAngle = std::bit_cast<float>(0x7fa00001u);
                    type.body(uncached[k], f.terms[k], &f.output[k]);
                    fresh[k] = f.output[k];
                }
                float expected[4];
                for (int k = 0; k < 4; ++k) {
                    type.body(scalar[k], f.terms[k], &f.output[k]);
                    expected[k] = f.output[k];
                }
                step(type.sse2Chains, type.sse2Groups, sse2);
                float lanes[4];
                std::memcpy(lanes, f.output, sizeof lanes);
                if (wide)
                    step(type.avx2Chains, type.avx2Groups, avx2);
                for (int k = 0; k < 4; ++k) {
                    const bool same = SameBits(expected[k], fresh[k])
                                      && SameBits(scalar[k].lastSine, uncached[k].lastSine)
                                      && SameBits(scalar[k].lastCosine, uncached[k].lastCosine)
                                      && SameBits(lanes[k], expected[k])
                                      && (!wide || SameBits(f.output[k], expected[k]))
                                      && SameBits(sse2.state[IIRFilter::kY2Row][k], scalar[k].y2)
                                      && SameBits(sse2.state[IIRFilter::kX1Row][k], scalar[k].x1);
                    if (!same) {
                        ++mismatches;
                        ADD_FAILURE() << "sample " << n << " lane " << k << ": uncached "
                                      << fresh[k] << ", one by one " << expected[k] << ", SSE2 "
                                      << lanes[k] << ", AVX2 " << f.output[k];
                    }
                }
            }
            // The settings reached the histories: lane 0 still sounds, and
            // on its own input lane 3 ends poisoned.
            EXPECT_TRUE(std::isfinite(scalar[0].y1));
            if (!chain) {
                EXPECT_TRUE(std::isnan(scalar[3].y1));
            }
        }
    }
}

} // namespace
