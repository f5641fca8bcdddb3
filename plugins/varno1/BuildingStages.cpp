/*
 * Builds the recurring pieces of an effect's network by making engine objects, setting their
 * properties and appending children to parents. The makers return plain handles, so the caller
 * wires the remaining inputs. Sources come in two forms, a file player when a table is given and a
 * live input pair otherwise, and a live pair made for source 1 can be passed on to source 2. The
 * rate checks make nothing and belong before the first maker, since objects made before a throw
 * stay in the engine.
 */
#include "BuildingStages.h"

#include <cmath>
#include <cstddef>
#include <cwchar>
#include <iterator>

using dorve::DSPEngineClient;

void RequireRateFor(const BuildParams& p, float topHz)
{
    // 0.475 is 95 % of one half. For a top of 10100 Hz the quotient is about 21263.2, rounded up
    // to 21264; rounding down would name a rate that still fails the test.
    RequireRateOf(p, std::ceil(static_cast<double>(topHz) / 0.475));
}

void RequireRateOf(const BuildParams& p, double lowestHz)
{
    // A rate exactly equal to the limit passes.
    if (static_cast<double>(p.samplingRate) >= lowestHz)
        return;
    wchar_t text[100];
    std::swprintf(text, std::size(text),
                  L"このエフェクトには%.0fHz以上のサンプリング周波数が必要です", lowestHz);
    throw dorve::Exception(text);
}

ObjectPair MakeOutputPair(DSPEngineClient& engine)
{
    CalcObjectHandle left = CalcObjectHandle::Make(engine, L"AUDIO_SEND");
    CalcObjectHandle right = CalcObjectHandle::Make(engine, L"AUDIO_SEND");
    return {left, right};
}

void PatchPosX(const CalcObjectHandle& grain, const CalcObjectHandle& destination,
               const wchar_t* name, float gain)
{
    destination[name].AddTerm(gain * grain[L"POS_X"]);
}

void PatchBaseSend(const CalcObjectHandle& send, float base)
{
    send[L"SEND"].SetBase(base);
}

ObjectPair MakeLivePair(DSPEngineClient& engine)
{
    CalcObjectHandle left = CalcObjectHandle::Make(engine, L"AUDIO_RECEIVE");
    CalcObjectHandle right = CalcObjectHandle::Make(engine, L"AUDIO_RECEIVE");
    return {left, right};
}

ObjectPair SecondLivePair(DSPEngineClient& engine, const std::optional<ObjectPair>& firstPair,
                          int noSecondLiveInput)
{
    // With a zero flag `firstPair` is ignored, even when it holds a pair. Otherwise it must be
    // what ConnectMonoSource1 returned, which is empty when source 1 was a file.
    if (noSecondLiveInput == 0)
        return MakeLivePair(engine);
    if (!firstPair)
        throw dorve::Exception(L"オーディオソース2が使用できるオーディオ入力がありません");
    return *firstPair;
}

CalcObjectHandle MakeFileVoice(DSPEngineClient& engine, const float* plane, int frames, int rateHz,
                               float basePitch, int trigger)
{
    // `plane` must hold `frames` floats. The player's handle is dropped on return, but the object
    // lives on in the engine as the voice's parent.
    const CalcObjectHandle player = CalcObjectHandle::Make(engine, L"WAVETABLE_OSC");
    player.SetValueBulkFloat(L"TABLE", plane, frames);
    player[L"BASE_PITCH"].SetFloat(basePitch);
    player[L"SAMPLING_RATE"].SetInt(rateHz);
    const CalcObjectHandle voice = CalcObjectHandle::Make(engine, L"WT_OSC_OUT");
    voice[L"TYPE"].SetInt(0);
    voice[L"TRIGGER"].SetInt(trigger);
    voice.AppendTo(player);
    return voice;
}

CalcObjectHandle MakeFilePlayer(DSPEngineClient& engine, const float* plane, int frames, int rateHz,
                                float basePitch, int trigger)
{
    const CalcObjectHandle voice = MakeFileVoice(engine, plane, frames, rateHz, basePitch, trigger);
    // The same value goes to the player's BASE_PITCH and the voice's PITCH; a difference between
    // them would change the playing speed.
    voice[L"PITCH"].SetBase(basePitch);
    return voice;
}

StereoSource MakeStereoSource(DSPEngineClient& engine, const float* table, int frames, int rateHz)
{
    if (table != nullptr) {
        const CalcObjectHandle left = MakeFilePlayer(engine, table, frames, rateHz);
        // The planes lie one after the other, not interleaved: with 48000 frames the right one
        // starts at index 48000, so the table must hold 96000 floats.
        const CalcObjectHandle right = MakeFilePlayer(
            engine, table + static_cast<std::size_t>(frames), frames, rateHz);
        return {left[L"OUTPUT"], right[L"OUTPUT"], true};
    }
    const ObjectPair live = MakeLivePair(engine);
    return {live.left[L"RECEIVE"], live.right[L"RECEIVE"], false};
}

std::optional<ObjectPair> ConnectMonoSource1(DSPEngineClient& engine, const BuildParams& p,
                                             const PropRef& input, float fileGain, float liveGain)
{
    if (p.table1 != nullptr) {
        // Plays the first `table1Frames` values, the plane MakeStereoSource uses as left; a second
        // plane is not read here.
        const CalcObjectHandle player = MakeFilePlayer(engine, p.table1, p.table1Frames,
                                                       p.table1Rate);
        input.Connect(fileGain * player[L"OUTPUT"]);
        return std::nullopt;
    }
    const ObjectPair live = MakeLivePair(engine);
    // The sides are summed, so a `liveGain` of 0.5 gives their average.
    input.Connect(liveGain * live.left[L"RECEIVE"] + liveGain * live.right[L"RECEIVE"]);
    return live;
}

CalcObjectHandle MakeModulator(DSPEngineClient& engine, const CalcObjectHandle& matrix, int mode)
{
    const CalcObjectHandle modulator = CalcObjectHandle::Make(engine, L"AM_MODULATOR");
    modulator[L"MODE"].SetInt(mode);
    modulator.AppendTo(matrix);
    return modulator;
}

CarrierStage MakeCarrierStage(DSPEngineClient& engine, int modulatorMode)
{
    const CalcObjectHandle matrix = CalcObjectHandle::Make(engine, L"AM_MATRIX");
    const CalcObjectHandle carrier = MakeChild(engine, L"AM_CARRIER", matrix);
    // A braced list is evaluated in order, and the carrier is already appended, so the modulator
    // comes after it in the matrix.
    return {matrix, carrier, MakeModulator(engine, matrix, modulatorMode)};
}

CalcObjectHandle MakeCoord(DSPEngineClient& engine, int xy)
{
    const CalcObjectHandle coord = CalcObjectHandle::Make(engine, L"M_COORD_LINER");
    coord[L"XY"].SetInt(xy);
    return coord;
}

CalcObjectHandle MakeClick(DSPEngineClient& engine, int leftTrigger, int rightTrigger)
{
    // A caller may ignore the returned handle, as the object stays in the engine. Other objects
    // respond through matching trigger numbers, not through a connection.
    const CalcObjectHandle click = CalcObjectHandle::Make(engine, L"M_CLICK");
    click[L"L_TRIGGER"].SetInt(leftTrigger);
    click[L"R_TRIGGER"].SetInt(rightTrigger);
    return click;
}

CalcObjectHandle MakeCompressor(DSPEngineClient& engine, const CompressorSettings& settings)
{
    const CalcObjectHandle comp = CalcObjectHandle::Make(engine, L"COMPRESSOR");
    comp[L"THRESHOLD"].SetFloat(settings.thresholdDb);
    comp[L"RATIO"].SetFloat(settings.ratio);
    comp[L"TYPE"].SetInt(settings.type);
    comp[L"LINK"].SetInt(settings.link);
    comp[L"ATTACK"].SetFloat(settings.attackMs);
    comp[L"RELEASE"].SetFloat(settings.releaseMs);
    comp[L"LOOKAHEAD"].SetFloat(settings.lookaheadMs);
    return comp;
}

CalcObjectHandle MakeCompElement(DSPEngineClient& engine, const CalcObjectHandle& compressor)
{
    // Elements appended to one compressor share its settings; a left and right pair takes one
    // element per channel.
    return MakeChild(engine, L"COMP_ELEMENT", compressor);
}

CalcObjectHandle MakeChild(DSPEngineClient& engine, const wchar_t* classKey,
                           const CalcObjectHandle& parent)
{
    const CalcObjectHandle child = CalcObjectHandle::Make(engine, classKey);
    // The child is appended before the caller can set its properties. Where a property must come
    // first, set it before AppendTo, as MakeModulator does.
    child.AppendTo(parent);
    return child;
}
