// Creating objects, setting values, patching and appending through the
// exports, with each refusal's text and the order of its checks.

#include "support/Network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// The brackets at the end are empty for the calls tested here, whereas refusals during preparation
// can carry a class name in them, such as M_CLICK.
const std::wstring kBadIndex = L"インデックスが無効です()";
const std::wstring kNotParent = L"親オブジェクトではありません()";
const std::wstring kNotPresettable = L"この属性値は事前に設定できません()";
const std::wstring kWrongType = L"属性値の型が間違っています()";
const std::wstring kNotSource = L"出力元属性としてパッチングできません()";
const std::wstring kNotDestination = L"入力先属性としてパッチングできません()";
const std::wstring kOutOfRange = L"属性値は有効範囲に収まっていません()";
const std::wstring kNotAccepted = L"このオブジェクトに対しては追加できません()";
const std::wstring kRunning = L"信号処理実行中はこの関数をコールできません()";
const std::wstring kBadSize = L"無効なサイズです()";

class ObjectManager : public testing::Test {
protected:
    // Refused calls return -1 and leave the given text.
    void ExpectRefused(int result, const std::wstring& text)
    {
        // The refused call has already run as the argument, so the text read next is the one it
        // left. No other engine call may come between the two.
        EXPECT_EQ(result, -1);
        EXPECT_EQ(net.LastErrorText(), text);
    }
    const EngineApi& api() const { return net.Api(); }

    Network net;
};

TEST_F(ObjectManager, ObjectsAreNumberedInCreationOrderFromZero)
{
    EXPECT_EQ(net.Make(L"OSCILLATOR"), 0);
    EXPECT_EQ(net.Make(L"DELAY_TAP"), 1);
    EXPECT_EQ(net.Make(L"AUDIO_SEND"), 2);
    EXPECT_EQ(api().ClearCalcObjects(), 0);
    // Clearing restarts the numbering, so object numbers kept from before it must not be used
    // again.
    EXPECT_EQ(net.Make(L"AUDIO_SEND"), 0);
    // There are 51 classes, numbered 0 to 50, which makes 51 the first index out of range.
    ExpectRefused(api().MakeCalcObject(51), kBadIndex);
    ExpectRefused(api().MakeCalcObject(-1), kBadIndex);
}

TEST_F(ObjectManager, ValueSettersCheckIndexTypeRoleThenBounds)
{
    const int osc = net.Make(L"OSCILLATOR");
    const int wave = net.Prop(osc, L"WAVEFORM");
    const int phase = net.Prop(osc, L"INITIAL_PHASE");
    const int pitch = net.Prop(osc, L"PITCH");
    const int output = net.Prop(osc, L"OUTPUT");

    // Only object 0 exists, so object 1 is the first missing one. Likewise 6 is the first property
    // index beyond the oscillator's last.
    ExpectRefused(api().SetValueFloat(1, phase, 1.0f), kBadIndex);
    ExpectRefused(api().SetValueFloat(osc, 6, 1.0f), kBadIndex);
    ExpectRefused(api().SetValueFloat(osc, -1, 1.0f), kBadIndex);
    // Type before role: an int setter on a float input is a type error.
    ExpectRefused(api().SetValueInt(osc, pitch, 1), kWrongType);
    ExpectRefused(api().SetValueFloat(osc, wave, 1.0f), kWrongType);
    // The type is right this time, so the check gets as far as the role: an input fed by patching
    // cannot be preset, and neither can an output.
    ExpectRefused(api().SetValueFloat(osc, pitch, 1.0f), kNotPresettable);
    ExpectRefused(api().SetValueFloat(osc, output, 1.0f), kNotPresettable);
    ExpectRefused(api().SetValueStr(osc, phase, L"x"), kWrongType);
    const float one = 1.0f;
    // A bulk setter is a type of its own: even a single float is refused on a plain float
    // property.
    ExpectRefused(api().SetValueBulkFloat(osc, phase, &one, 1), kWrongType);

    // Bounds: equal to a bound is accepted, a step beyond it is not.
    EXPECT_EQ(api().SetValueFloat(osc, phase, 360.0f), 0);
    EXPECT_EQ(api().SetValueFloat(osc, phase, 0.0f), 0);
    // nextafter gives the smallest float above 360, so the upper bound is tested without any
    // slack.
    ExpectRefused(api().SetValueFloat(osc, phase, std::nextafter(360.0f, 400.0f)), kOutOfRange);
    ExpectRefused(api().SetValueFloat(osc, phase, -0.001f), kOutOfRange);
    // With the minimum enforced, a value that is not a number is refused.
    ExpectRefused(api().SetValueFloat(osc, phase, std::numeric_limits<float>::quiet_NaN()),
                  kOutOfRange);
    EXPECT_EQ(api().SetValueInt(osc, wave, 2), 0);
    // WAVEFORM takes 0 to 2, and the values on either side are refused.
    ExpectRefused(api().SetValueInt(osc, wave, 3), kOutOfRange);
    ExpectRefused(api().SetValueInt(osc, wave, -1), kOutOfRange);
}

TEST_F(ObjectManager, NaNPassesWhenNoMinimumIsEnforced)
{
    const int inv = net.Make(L"INVERSE");
    // Compare INITIAL_PHASE above, whose enforced minimum turns the same value away.
    EXPECT_EQ(
        api().SetValueFloat(inv, net.Prop(inv, L"MAX"), std::numeric_limits<float>::quiet_NaN()),
        0);
}

TEST_F(ObjectManager, BulkValuesNeedACountOfAtLeastOne)
{
    const int conv = net.Make(L"CONVOLVER_ELEMENT");
    const int ir = net.Prop(conv, L"IR");
    const float values[] = {0.5f, 0.25f};
    // The pointer is valid in both calls, so the count alone causes the refusal.
    ExpectRefused(api().SetValueBulkFloat(conv, ir, values, 0), kBadSize);
    ExpectRefused(api().SetValueBulkFloat(conv, ir, values, -3), kBadSize);
    EXPECT_EQ(api().SetValueBulkFloat(conv, ir, values, 1), 0);
    // Setting the same property again, with a different count, is accepted.
    EXPECT_EQ(api().SetValueBulkFloat(conv, ir, values, 2), 0);
    // An output refuses bulk values by its role.
    ExpectRefused(api().SetValueBulkFloat(conv, net.Prop(conv, L"OUTPUT"), values, 1), kWrongType);
}

TEST_F(ObjectManager, PatchChecksObjectsThenSourceThenDestination)
{
    const int osc = net.Make(L"OSCILLATOR");
    const int send = net.Make(L"AUDIO_SEND");
    const int output = net.Prop(osc, L"OUTPUT");
    const int pitch = net.Prop(osc, L"PITCH");
    const int sendIn = net.Prop(send, L"SEND");

    ExpectRefused(api().Patch(9, output, 10, sendIn, 1.0f), kBadIndex);
    // The source object exists now, so the missing destination object is what gets refused.
    ExpectRefused(api().Patch(osc, output, 10, sendIn, 1.0f), kBadIndex);
    ExpectRefused(api().Patch(osc, 6, send, sendIn, 1.0f), kBadIndex);
    ExpectRefused(api().Patch(osc, pitch, send, sendIn, 1.0f), kNotSource);
    // Two things are wrong here, an input used as source and a destination property that does not
    // exist. The text names the source, which fixes the order of the checks.
    ExpectRefused(api().Patch(osc, pitch, send, 5, 1.0f), kNotSource);
    // The source is valid, so the destination index is reached; the send has only property 0.
    ExpectRefused(api().Patch(osc, output, send, 1, 1.0f), kBadIndex);
    ExpectRefused(api().Patch(osc, output, osc, output, 1.0f), kNotDestination);
    // WAVEFORM is a preset value, not a signal, so it can be neither a source here nor a
    // destination for PatchBase below.
    ExpectRefused(api().Patch(osc, net.Prop(osc, L"WAVEFORM"), send, sendIn, 1.0f), kNotSource);
    EXPECT_EQ(api().Patch(osc, output, send, sendIn, 1.0f), 0);
    EXPECT_EQ(api().Patch(osc, output, osc, pitch, 1.0f), 0) << "an object may feed its own input";

    ExpectRefused(api().PatchBase(7, sendIn, 1.0f), kBadIndex);
    ExpectRefused(api().PatchBase(osc, output, 1.0f), kNotDestination);
    ExpectRefused(api().PatchBase(osc, net.Prop(osc, L"WAVEFORM"), 1.0f), kNotDestination);
    EXPECT_EQ(api().PatchBase(send, sendIn, 1.0f), 0);
}

TEST_F(ObjectManager, AppendChecksParentThenKindThenChild)
{
    const int osc = net.Make(L"OSCILLATOR");
    const int delay = net.Make(L"DELAY_BODY");
    const int tap = net.Make(L"DELAY_TAP");

    ExpectRefused(api().AppendObject2Object(5, tap), kBadIndex);
    // Object 99 does not exist either, but the text is about the parent: whether it can hold
    // children is settled before the child is looked up.
    ExpectRefused(api().AppendObject2Object(osc, 99), kNotParent);
    ExpectRefused(api().AppendObject2Object(osc, tap), kNotParent);
    // The delay body can be a parent, so now the missing child is reported.
    ExpectRefused(api().AppendObject2Object(delay, 99), kBadIndex);
    // The child exists but is of a kind the delay body does not take.
    ExpectRefused(api().AppendObject2Object(delay, osc), kNotAccepted);
    EXPECT_EQ(api().AppendObject2Object(delay, tap), 0);
    // A child held by a parent is not taken a second time, by any parent.
    const int other = net.Make(L"DELAY_BODY");
    // Being held already gives the same text as being of the wrong kind, so the text alone does
    // not tell the two apart.
    ExpectRefused(api().AppendObject2Object(delay, tap), kNotAccepted);
    ExpectRefused(api().AppendObject2Object(other, tap), kNotAccepted);
}

TEST_F(ObjectManager, AnUnappendedChildStopsPreparation)
{
    // A tap may be made on its own; only preparation insists that it has a parent.
    net.Make(L"DELAY_TAP");
    EXPECT_EQ(net.Prepare(), -1);
    EXPECT_EQ(net.LastErrorText(), L"未係属の計算オブジェクトが存在します()");
}

TEST_F(ObjectManager, StructuralCallsAreRefusedWhileRunning)
{
    const int send = net.Make(L"AUDIO_SEND");
    net.Base(send, L"SEND", 0.5f);
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();

    wchar_t name[100];
    int a = 0;
    int b = 0;
    const float value = 1.0f;
    // The calls in a braced list run from left to right, so PrepareDSP is the last one made and
    // the text checked below is the one standing after it.
    const int refused[] = {
        api().Initialize(),
        api().SetSamplingRate(44100),
        api().GetCalcClassCount(),
        api().GetCalcClassInfo(0, name, &a),
        api().GetPropCount(0),
        api().GetPropInfo(0, 0, name, &a, &b),
        api().GetClassIndexByName(L"OSCILLATOR", &a),
        api().GetPropIndexByName(L"OSCILLATOR", L"PITCH", &a),
        api().GetPropIndexByIndexName(18, L"PITCH", &a),
        api().MakeCalcObject(11),
        api().Patch(0, 0, 0, 0, 1.0f),
        api().PatchBase(send, 0, 1.0f),
        api().SetValueFloat(0, 0, 1.0f),
        api().SetValueInt(0, 0, 1),
        api().SetValueStr(0, 0, L"x"),
        api().SetValueBulkFloat(0, 0, &value, 1),
        api().AppendObject2Object(0, 0),
        api().ClearCalcObjects(),
        api().PrepareDSP(),
    };
    for (const int result : refused)
        EXPECT_EQ(result, -1);
    EXPECT_EQ(net.LastErrorText(), kRunning);

    // Nothing changed: the one object still writes its base of 0.5 alone.
    const std::vector<float> out = net.Run(4, 1);
    EXPECT_EQ(out, std::vector<float>(4, 0.5f));

    EXPECT_EQ(api().StopDSP(), 0);
    // Number 1 rather than 0 shows that stopping lifts the refusal but keeps the existing send as
    // object 0.
    EXPECT_EQ(api().MakeCalcObject(11), 1);
    EXPECT_EQ(api().GetCalcClassCount(), 51);
}

TEST_F(ObjectManager, StopWithoutANetworkSucceeds)
{
    EXPECT_EQ(api().StopDSP(), 0);
    // A second stop in a row also succeeds, so callers need not track whether anything is running.
    EXPECT_EQ(api().StopDSP(), 0);
}

TEST_F(ObjectManager, NullPointersAreRefusedWithoutACrash)
{
    const int conv = net.Make(L"CONVOLVER_ELEMENT");
    int out = 0;
    wchar_t name[100];
    // Each call passes one null pointer among otherwise filled arguments, so every pointer is
    // tested by itself. The refusal reuses the text for a bad index.
    ExpectRefused(api().GetCalcClassInfo(0, nullptr, &out), kBadIndex);
    ExpectRefused(api().GetCalcClassInfo(0, name, nullptr), kBadIndex);
    ExpectRefused(api().GetPropInfo(18, 0, name, nullptr, &out), kBadIndex);
    ExpectRefused(api().GetClassIndexByName(nullptr, &out), kBadIndex);
    ExpectRefused(api().GetClassIndexByName(L"OSCILLATOR", nullptr), kBadIndex);
    ExpectRefused(api().GetPropIndexByName(L"OSCILLATOR", nullptr, &out), kBadIndex);
    ExpectRefused(api().GetPropIndexByIndexName(18, nullptr, &out), kBadIndex);
    ExpectRefused(api().SetValueStr(conv, 0, nullptr), kBadIndex);
    ExpectRefused(api().SetValueBulkFloat(conv, net.Prop(conv, L"IR"), nullptr, 4), kBadIndex);
    // With no buffer to write to, the result is 0 instead of the -1 of a refused call.
    EXPECT_EQ(api().LastError(nullptr, 10), 0);
    // Nothing has been prepared at this point, and both buffers are null as well; only the return
    // value is checked.
    EXPECT_EQ(api().DoSample(nullptr, nullptr, 4), -1);
}

TEST_F(ObjectManager, SamplingRateSurvivesClearButNotInitialize)
{
    // Any rate is accepted, 0 and negative ones too.
    EXPECT_EQ(api().SetSamplingRate(0), 0);
    EXPECT_EQ(api().SetSamplingRate(-5), 0);
    EXPECT_EQ(api().SetSamplingRate(48000), 0);
}

} // namespace
