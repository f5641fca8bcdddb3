#pragma once
// VARNO1's 20 effects: what the host lists and shows, and who builds them.

#include "BuildParams.h"
#include "EffectIndex.h"

#include "plugins/EffectInterface.h"

#include <array>

struct EffectDefinition {
    EffectInfo info;
    EffectBuilder builder; // never null: every row names its builder
    int variant;
};

// Indexed by the names of EffectIndex.h.
extern const std::array<EffectDefinition, kEffectCount> kEffectTable;
