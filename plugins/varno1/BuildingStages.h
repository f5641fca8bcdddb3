#pragma once
// The stages many effect networks share: output pair, live input pair, file
// player, a source as its file player or live pair, mouse objects and
// compressors.

#include "BuildParams.h"
#include "CalcObjectHandle.h"

#include <optional>

struct ObjectPair {
    CalcObjectHandle left;
    CalcObjectHandle right;
};

// A biquad tuned at or above half the sampling rate grows without bound.
// A builder whose filters reach `topHz` (with the mouse anywhere over the
// picture) calls this before it makes anything: a run rate that does not
// hold `topHz` within 95 % of its half is refused with the lowest rate that
// does.
void RequireRateFor(const BuildParams& p, float topHz);
// Refuses a run rate below `lowestHz` (a whole number of hertz) with the
// text that names it.
void RequireRateOf(const BuildParams& p, double lowestHz);

// Two AUDIO_SEND objects, left made first so that it writes plane 0.
ObjectPair MakeOutputPair(dorve::DSPEngineClient& engine);
// Two AUDIO_RECEIVE objects: the next two input planes.
ObjectPair MakeLivePair(dorve::DSPEngineClient& engine);
// Source 2's live pair: its own, or source 1's when it has no input of its
// own. Refuses with a clear text when source 1 has none to share (it was a
// file), instead of handing the engine objects that were never made.
ObjectPair SecondLivePair(dorve::DSPEngineClient& engine,
                          const std::optional<ObjectPair>& firstPair, int noSecondLiveInput);

// The particle effects feed many grains' horizontal positions into one
// input: one term `gain`·POS_X of `grain` into `destination`.`name`, with no
// constant; the input gets its one constant afterwards (PatchBaseSend or
// SetBase).
void PatchPosX(const CalcObjectHandle& grain, const CalcObjectHandle& destination,
               const wchar_t* name, float gain);
// The one constant of an AUDIO_SEND's SEND input.
void PatchBaseSend(const CalcObjectHandle& send, float base);

// A WAVETABLE_OSC playing one plane in an endless loop at its own speed
// when its voice's PITCH equals `basePitch`; returns the voice
// (WT_OSC_OUT), whose OUTPUT is the signal. The voice's PITCH is left to
// the caller.
CalcObjectHandle MakeFileVoice(dorve::DSPEngineClient& engine, const float* plane, int frames,
                               int rateHz, float basePitch, int trigger);
// The file player of the building layer: a voice with PITCH ← basePitch.
CalcObjectHandle MakeFilePlayer(dorve::DSPEngineClient& engine, const float* plane, int frames,
                                int rateHz, float basePitch = 1000.0f, int trigger = 0);

// A source's two signals: a stereo file's two players (left plane first),
// or its live pair.
struct StereoSource {
    PropRef left;
    PropRef right;
    bool file;
};
StereoSource MakeStereoSource(dorve::DSPEngineClient& engine, const float* table, int frames,
                              int rateHz);

// Source 1 heard as one signal at `input`: its file player at `fileGain`,
// or its live pair with `liveGain` on each side. Returns the live pair when
// one was made, for a stage that shares it.
std::optional<ObjectPair> ConnectMonoSource1(dorve::DSPEngineClient& engine, const BuildParams& p,
                                             const PropRef& input, float fileGain, float liveGain);

// An AM_MODULATOR of `mode`, set before it is appended to `matrix`.
CalcObjectHandle MakeModulator(dorve::DSPEngineClient& engine, const CalcObjectHandle& matrix,
                               int mode);

// An amplitude stage: an AM_MATRIX with one AM_CARRIER, then one
// AM_MODULATOR of `modulatorMode` (MakeModulator); the carrier's OUTPUT is
// its INPUT with the amplitude the modulator's INPUT gives it. Both inputs
// are left to the caller, and the matrix to a parent that runs it (a
// resampler).
struct CarrierStage {
    CalcObjectHandle matrix;
    CalcObjectHandle carrier;
    CalcObjectHandle modulator;
};
CarrierStage MakeCarrierStage(dorve::DSPEngineClient& engine, int modulatorMode);

// M_COORD_LINER following the mouse's x (xy 0) or y (xy 1), both 0..1.
CalcObjectHandle MakeCoord(dorve::DSPEngineClient& engine, int xy);
// M_CLICK firing the given trigger numbers (0: none) on the two buttons.
CalcObjectHandle MakeClick(dorve::DSPEngineClient& engine, int leftTrigger, int rightTrigger);

struct CompressorSettings {
    float thresholdDb;
    float ratio;
    int type;
    int link;
    float attackMs;
    float releaseMs;
    float lookaheadMs;
};
CalcObjectHandle MakeCompressor(dorve::DSPEngineClient& engine, const CompressorSettings& settings);
// A COMP_ELEMENT appended to `compressor`.
CalcObjectHandle MakeCompElement(dorve::DSPEngineClient& engine,
                                 const CalcObjectHandle& compressor);
// Makes one object of `classKey` and appends it to `parent` at once.
CalcObjectHandle MakeChild(dorve::DSPEngineClient& engine, const wchar_t* classKey,
                           const CalcObjectHandle& parent);
