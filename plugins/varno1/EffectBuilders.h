#pragma once
// The builders of the effect table's rows; each is written for its own
// row's source flags.

#include "BuildParams.h"

void BuildEvoVocoderVocal(BuildParams params, dorve::DSPEngineClient* engine, int variant);
void BuildEvoVocoderPercussion(BuildParams params, dorve::DSPEngineClient* engine, int variant);
void BuildEvoTheremin(BuildParams params, dorve::DSPEngineClient* engine, int variant);

// Variant 0 is motor, variant 1 motor 2 (walls that keep the grains'
// speeds within about one percent).
void BuildMotor(BuildParams params, dorve::DSPEngineClient* engine, int variant);
void BuildMotor3(BuildParams params, dorve::DSPEngineClient* engine, int variant);

void BuildEchoScratch(BuildParams params, dorve::DSPEngineClient* engine, int variant);
// Variant 0 keeps the latency constant, variant 1 keeps it minimal.
void BuildBoxScratch(BuildParams params, dorve::DSPEngineClient* engine, int variant);
void BuildVocoder(BuildParams params, dorve::DSPEngineClient* engine, int variant);
void BuildFmCrossVocoder(BuildParams params, dorve::DSPEngineClient* engine, int variant);
void BuildRhythmDelay8(BuildParams params, dorve::DSPEngineClient* engine, int variant);
void BuildRhythmDelay16(BuildParams params, dorve::DSPEngineClient* engine, int variant);

void BuildSeaSpray(BuildParams params, dorve::DSPEngineClient* engine, int variant);
void BuildKoto(BuildParams params, dorve::DSPEngineClient* engine, int variant);
void BuildCretaceous(BuildParams params, dorve::DSPEngineClient* engine, int variant);

void BuildDelayGrove(BuildParams params, dorve::DSPEngineClient* engine, int variant);
void BuildDelayForest(BuildParams params, dorve::DSPEngineClient* engine, int variant);
void BuildMorphingDelay(BuildParams params, dorve::DSPEngineClient* engine, int variant);
void BuildBubbleDelay(BuildParams params, dorve::DSPEngineClient* engine, int variant);
