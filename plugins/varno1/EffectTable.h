#pragma once
// VARNO1's 20 effects: what the host lists and shows, and who builds them.

#include "BuildParams.h"

#include "plugins/EffectInterface.h"

struct EffectDefinition {
    EffectInfo info;
    // Null for an effect whose network is not part of this build yet:
    // Prepare refuses it with kNotAvailableText.
    EffectBuilder builder;
    int variant;
};

inline constexpr int kEffectCount = 20;
extern const EffectDefinition kEffectTable[kEffectCount];
