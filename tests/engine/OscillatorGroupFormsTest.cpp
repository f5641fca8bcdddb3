// The sine oscillators' group step in its SSE2 form (SineGroup), its AVX2
// form (SineGroupsWide) and its AVX-512 form (SineGroupsAvx512) give each
// lane the bits that the oscillator's own step gives: widths of 1, shaped
// and resting, phases far out of range or not numbers, sync edges, and
// arguments beyond the sine's fast path. Each form is a case of its own,
// called directly, so those the engine does not take here are checked too;
// a form the processor lacks is reported as skipped.

#include "engine/core/SinglePrecisionSine.h"
#include "engine/dsp_objects/Oscillator.h"
#include "engine/simd/ProcessorFeatures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using DSP_OBJECTS::Oscillator;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kLanes = StepGroup::kLanes;
constexpr int kSamples = 3000;
constexpr float kPeriod = 1.0f / 48000.0f;

struct Lane {
    float phase;
    float pitch;
    float pw;
    std::uint32_t syncMask;
};

enum class Form { kSse2, kAvx2, kAvx512 };

struct FormCase {
    Form form;
    const char* name;
};

const FormCase kFormCases[] = {
    {Form::kSse2, "Sse2"}, {Form::kAvx2, "Avx2"}, {Form::kAvx512, "Avx512"}};

// Whether this processor runs the form.
bool Runs(Form form)
{
    switch (form) {
    case Form::kAvx2:
        return simd::kHasAvx2;
    case Form::kAvx512:
        return simd::kHasAvx512;
    default:
        return true;
    }
}

// Eleven groups of four oscillators, the lanes of each the row's turned by
// its number, run one by one and in one form: groups one at a time in the
// SSE2 form, and a run of them in the AVX2 and AVX-512 forms: the AVX2 form
// takes four pairs of groups side by side, then a pair, then a group alone;
// the AVX-512 form two pairs side by side twice, then a pair and a group
// alone.
class Lanes {
public:
    static constexpr int kRun = 11;

    Lanes(const Lane (&lanes)[kLanes], Form form) : form_(form)
    {
        for (int g = 0; g < kRun; ++g) {
            for (int k = 0; k < kLanes; ++k) {
                const Lane& l = lanes[(k + g) % kLanes];
                single_[g][k] = Oscillator{l.phase, kPeriod, l.syncMask};
                // The pitch port, then the PW port: each a base alone.
                terms_[g][k][0] = PortTerm{0, nullptr, {l.pitch}};
                terms_[g][k][1] = PortTerm{0, nullptr, {l.pw}};
            }
            Describe(groups_[g], g, out_[g]);
        }
    }

    // One sample of the steps alone and of the form; false where a lane
    // differs.
    bool Step(std::uint32_t clickEdges)
    {
        for (int g = 0; g < kRun; ++g)
            for (int k = 0; k < kLanes; ++k)
                single_[g][k].Sine(terms_[g][k], clickEdges, &singleOut_[g][k]);
        switch (form_) {
        case Form::kSse2:
            for (int g = 0; g < kRun; ++g)
                Oscillator::SineGroup(groups_[g], clickEdges);
            break;
        case Form::kAvx2:
            Oscillator::SineGroupsWide(groups_, kRun, clickEdges);
            break;
        case Form::kAvx512:
            Oscillator::SineGroupsAvx512(groups_, kRun, clickEdges);
            break;
        }
        bool same = true;
        for (int g = 0; g < kRun; ++g)
            same = Same(g, out_[g]) && same;
        return same;
    }

private:
    void Describe(StepGroup& group, int g, float* cells)
    {
        for (int k = 0; k < kLanes; ++k) {
            group.bodies[k] = &single_[g][k];
            group.outputs[k] = cells + k;
            for (int p = 0; p < 2; ++p) {
                group.ports[p].kind = GroupPort::Kind::kConstant;
                group.ports[p].base[k] = 0.0f + terms_[g][k][p].gain;
            }
        }
        group.outputRun = cells;
        Oscillator::AdoptState(group);
    }

    static std::uint32_t Bits(float x)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return bits;
    }

    bool Same(int g, const float* group) const
    {
        bool same = true;
        for (int k = 0; k < kLanes; ++k) {
            const float alone = singleOut_[g][k];
            const bool bothNaN = std::isnan(group[k]) && std::isnan(alone);
            if (!bothNaN && Bits(group[k]) != Bits(alone)) {
                ADD_FAILURE() << "group " << g << " lane " << k << ": " << group[k] << " grouped, "
                              << alone << " alone";
                same = false;
            }
        }
        return same;
    }

    Form form_;
    Oscillator single_[kRun][kLanes];
    PortTerm terms_[kRun][kLanes][2];
    StepGroup groups_[kRun];
    float singleOut_[kRun][kLanes] = {};
    alignas(16) float out_[kRun][kLanes] = {};
};

class OscillatorGroupForms : public testing::TestWithParam<FormCase> {
protected:
    void SetUp() override
    {
        if (!Runs(GetParam().form))
            GTEST_SKIP() << "this processor lacks the " << GetParam().name << " form";
    }
};

TEST_P(OscillatorGroupForms, SineLanesMatchTheStepAlone)
{
    struct Row {
        const char* what;
        Lane lanes[kLanes];
    };
    const Row rows[] = {
        {"full width",
         {{0.0f, 440.0f, 0.0f, 0},
          {0.25f, 12345.6f, 0.0f, 0},
          {0.9f, -3000.5f, 0.0f, 0},
          {0.5f, 23999.0f, 0.0f, 0}}},
        {"shaped and resting",
         {{0.0f, 440.0f, 50.0f, 0},
          {0.1f, 997.0f, 99.0f, 0},
          {0.2f, -1500.0f, -100.0f, 0},
          {0.3f, 7000.0f, 150.0f, 0}}},
        {"widths beyond the fast path",
         {{0.0f, 5000.0f, 99.99f, 0},
          {0.5f, 3333.0f, 99.9999f, 0},
          {0.7f, 100.0f, 99.999f, 0},
          {0.0f, 17.0f, 0.0f, 0}}},
        {"far and not a number",
         {{0.0f, 1.0e30f, 0.0f, 0},
          {0.5f, kNaN, 0.0f, 0},
          {0.25f, -kInf, 25.0f, 0},
          {0.0f, 440.0f, kNaN, 0}}},
        // Standing still (pitch 0) at or near phase 0: the sine of 0, of
        // arguments below 2^-12 (the argument itself) and of 0 over a width
        // of 0 (not a number).
        {"tiny and zero over zero",
         {{0.0f, 0.0f, 0.0f, 0},
          {1.0e-6f, 0.0f, 0.0f, 0},
          {0.0f, 0.0f, 100.0f, 0},
          {3.0e-5f, 0.0f, 0.0f, 0}}},
        {"sync",
         {{0.3f, 440.0f, 0.0f, 1},
          {0.6f, 880.0f, 20.0f, 2},
          {0.9f, 1760.0f, 0.0f, 3},
          {0.1f, 55.0f, 0.0f, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Lanes lanes(row.lanes, GetParam().form);
        int differing = 0;
        for (int i = 0; i < kSamples && differing < 3; ++i)
            differing += !lanes.Step(i % 100 == 7 ? 1u : i % 250 == 3 ? 2u : 0u);
        EXPECT_EQ(differing, 0);
    }
}

// Resting phases (pitch 0) whose sine the fast path leaves to the slow
// one, as it does for about one argument in 30,000: too rare to meet by
// chance, found among the phases a group can hold (multiples of 2^-21).
// Each form's error is below 2^10 units, an eighth of the window: those
// within 2^11 units of a midpoint by the SSE2 form's arithmetic lie in
// every form's window.
std::vector<float> PhasesNearMidpoints(std::size_t wanted)
{
    using namespace float_sine::detail;
    std::vector<float> phases;
    for (std::uint32_t j = 1; j < (1u << 21) && phases.size() < wanted; ++j) {
        const float p = static_cast<float>(j) * 0x1p-21f;
        const double x = static_cast<float>(static_cast<double>(2.0f * p) * Oscillator::kPi);
        double shifted;
        const double r = Reduce(x, shifted);
        const double y = Signed(SinOfRemainder(r), shifted);
        const std::int32_t offset = static_cast<std::int32_t>(Bits(y) & 0x1fffffffu) - kMidpoint;
        if (offset >= -(kAmbiguity / 4) && offset <= kAmbiguity / 4)
            phases.push_back(p);
    }
    return phases;
}

TEST_P(OscillatorGroupForms, SinesNearMidpointsTakeTheSlowPathInEveryLane)
{
    const std::vector<float> phases = PhasesNearMidpoints(8);
    ASSERT_EQ(phases.size(), 8u);
    for (std::size_t first = 0; first < phases.size(); first += kLanes) {
        Lane lanes[kLanes];
        for (int k = 0; k < kLanes; ++k)
            lanes[k] = Lane{phases[first + static_cast<std::size_t>(k)], 0.0f, 0.0f, 0};
        Lanes groups(lanes, GetParam().form);
        EXPECT_TRUE(groups.Step(0));
        EXPECT_TRUE(groups.Step(0));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, OscillatorGroupForms, testing::ValuesIn(kFormCases),
                         [](const testing::TestParamInfo<FormCase>& info) {
                             return info.param.name;
                         });

} // namespace
