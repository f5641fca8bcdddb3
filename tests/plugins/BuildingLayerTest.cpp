// The building layer's vocabulary against the engine: what each operation
// records (through the recording wrapper) and what the prepared network
// then computes.

#include "NetworkRecorder.h"

#include "plugins/varno1/BuildingStages.h"
#include "plugins/varno1/CalcObjectHandle.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Any other exception type passes through and fails the test. The sentinel text matches none of
// the texts the tests expect, so one comparison checks both that the call threw and what it said.
template <typename Call>
std::wstring Thrown(Call&& call)
{
    try {
        call();
    } catch (const dorve::Exception& e) {
        return e.text;
    }
    return L"(nothing thrown)";
}

class BuildingLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(engine.Load(), 0);
        ASSERT_EQ(engine.SetSamplingRate(48000), 0);
        recorder.emplace(engine);
    }

    // Declared before the recorder that is built on it, so the recorder is destroyed first.
    dorve::DSPEngineClient engine;
    // Filled at the end of SetUp, before a test makes its first object, so recorded object numbers
    // start at 0 in creation order.
    std::optional<NetworkRecorder> recorder;
};

TEST_F(BuildingLayer, SumsBecomeOnePatchPerTermAndOneConstant)
{
    const CalcObjectHandle in = CalcObjectHandle::Make(engine, L"AUDIO_RECEIVE");
    const CalcObjectHandle left = CalcObjectHandle::Make(engine, L"AUDIO_SEND");
    const CalcObjectHandle right = CalcObjectHandle::Make(engine, L"AUDIO_SEND");
    const PropRef x = in[L"RECEIVE"];

    // L ← 2·x + 3, then once more ← 0.5·x − 1: both terms and constants add.
    left[L"SEND"].Connect(2.0f * x + 3.0f);
    left[L"SEND"].Connect(0.5f * x - 1.0f);
    // The scaled copies left x itself at gain 1; a term used twice in one
    // sum is patched twice.
    right[L"SEND"].Connect(x + x);
    right[L"SEND"].SetBase(0.25f);

    const NetworkRecorder& net = *recorder;
    // Objects are numbered as they were made: the receiver is 0, left 1, right 2.
    const auto& l = net.InputOf(1, L"SEND");
    ASSERT_EQ(l.terms.size(), 2u);
    EXPECT_EQ(l.terms[0].gain, 2.0f);
    EXPECT_EQ(l.terms[1].gain, 0.5f);
    EXPECT_EQ(l.bases, (std::vector<float>{3.0f, -1.0f}));
    const auto& r = net.InputOf(2, L"SEND");
    ASSERT_EQ(r.terms.size(), 2u);
    EXPECT_EQ(r.terms[0].gain, 1.0f);
    EXPECT_EQ(r.terms[1].gain, 1.0f);
    // The 0 comes from Connect(x + x), which records a constant even when the sum has none;
    // SetBase then adds its own entry instead of replacing it.
    EXPECT_EQ(r.bases, (std::vector<float>{0.0f, 0.25f}));

    ASSERT_EQ(engine.PrepareDSP(), 0);
    const std::vector<float> input(4, 2.0f);
    // Two channels of four frames, one after the other, so output[4] is the right channel's first
    // frame. The filler -7 differs from both expected results, 7 and 4.25, so an unwritten sample
    // shows.
    std::vector<float> output(8, -7.0f);
    ASSERT_EQ(engine.api.DoSample(input.data(), output.data(), 4), 0);
    EXPECT_EQ(output[0], 2.0f * 2.0f + 3.0f + 0.5f * 2.0f - 1.0f);
    EXPECT_EQ(output[4], 2.0f + 2.0f + 0.25f);
    engine.StopDSP();
}

TEST_F(BuildingLayer, RefusalsCarryTheEngineTextOrTheLayerText)
{
    EXPECT_EQ(Thrown([&] { CalcObjectHandle::Make(engine, L"NO_SUCH_CLASS"); }),
              L"インデックスが無効です()");
    const CalcObjectHandle send = CalcObjectHandle::Make(engine, L"AUDIO_SEND");
    EXPECT_EQ(Thrown([&] { send[L"NO_SUCH_PROPERTY"]; }), L"インデックスが無効です()");
    const CalcObjectHandle osc = CalcObjectHandle::Make(engine, L"OSCILLATOR");
    EXPECT_EQ(Thrown([&] { osc[L"WAVEFORM"].SetInt(3); }), L"属性値は有効範囲に収まっていません()");
    // The connection runs backwards, from a send's input into an oscillator's output.
    EXPECT_EQ(Thrown([&] { osc[L"OUTPUT"].Connect(send[L"SEND"]); }),
              L"出力元属性としてパッチングできません()");
    EXPECT_EQ(Thrown([&] { send.AppendTo(osc); }), L"親オブジェクトではありません()");

    // A default-constructed handle refers to no object. Using it as the object or as the parent
    // gives the layer's own text instead of an engine text.
    const CalcObjectHandle neverMade;
    EXPECT_EQ(Thrown([&] { neverMade[L"SEND"]; }), CalcObjectHandle::kNeverMadeText);
    EXPECT_EQ(Thrown([&] { send.AppendTo(neverMade); }), CalcObjectHandle::kNeverMadeText);
}

} // namespace

TEST_F(BuildingLayer, GrainPositionsAddUpInOneInputWithOneConstant)
{
    const CalcObjectHandle world = CalcObjectHandle::Make(engine, L"LD_WORLD");
    CalcObjectHandle grains[2];
    const float startX[2] = {0.25f, -1.5f};
    for (int i = 0; i < 2; ++i) {
        grains[i] = CalcObjectHandle::Make(engine, L"GRAIN");
        grains[i][L"POS_X"].SetFloat(startX[i]);
        grains[i][L"POS_Y"].SetFloat(0.0f);
        grains[i][L"SPD_X"].SetFloat(0.0f);
        grains[i][L"SPD_Y"].SetFloat(0.0f);
        grains[i].AppendTo(world);
    }
    const CalcObjectHandle send = CalcObjectHandle::Make(engine, L"AUDIO_SEND");
    // Unlike Connect, PatchPosX records a term and no constant, so the single PatchBaseSend below
    // is the only entry in bases.
    PatchPosX(grains[0], send, L"SEND", 2.0f);
    PatchPosX(grains[1], send, L"SEND", -1.0f);
    PatchBaseSend(send, 0.125f);

    // The world is object 0 and the grains are 1 and 2, which makes the send 3.
    const auto& in = recorder->InputOf(3, L"SEND");
    ASSERT_EQ(in.terms.size(), 2u);
    EXPECT_EQ(in.terms[0].gain, 2.0f);
    EXPECT_EQ(in.terms[1].gain, -1.0f);
    EXPECT_EQ(in.bases, (std::vector<float>{0.125f}));

    ASSERT_EQ(engine.PrepareDSP(), 0);
    const std::vector<float> input(2, 0.0f);
    std::vector<float> output(4, -7.0f);
    ASSERT_EQ(engine.api.DoSample(input.data(), output.data(), 2), 0);
    // Grains at rest keep their start positions.
    EXPECT_EQ(output[0], 2.0f * 0.25f + 1.5f + 0.125f);
    engine.StopDSP();
}
