#pragma once
// The host's per-block audio work, shared by both output devices: runs the
// engine for one block, feeds the recorder, applies gain and clipping.
// Audio thread.

#include "engine/include/DorveExports.h"

void RenderBlock(dorve::exports::DoSample doSample, const float* inputPlanes, float* outputPlanes,
                 int frames, float gain, float clipHigh, float clipLow) noexcept;
