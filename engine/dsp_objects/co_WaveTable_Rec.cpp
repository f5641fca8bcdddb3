#include "co_WaveTable_Rec.h"

#include "GuardedTable.h"
#include "WaveTableBody.h"
#include "engine/core/AlignedFloats.h"
#include "engine/core/DSPBuildContext.h"
#include "engine/core/DSPOpcode.h"
#include "engine/core/EngineErrors.h"

#include <cmath>
#include <new>

namespace DSP_OBJECTS {

namespace {
constexpr float kMinRingSamples = 16.0f;
// The largest float not above kMaxTableValues.
constexpr float kMaxRingSamples = 2147483520.0f;
} // namespace

co_WaveTable_Rec::co_WaveTable_Rec()
{
    className = L"WAVETABLE_REC";
    role = kObjectParent;
    category = kCategoryOther;
    AddProp(kInput, kPropFloat, kRoleInput, L"INPUT");
    AddPropFloatDefault(kBufSize, kPropFloat, kRoleParameter4, L"BUF_SIZE", AtLeast(1.0f), 10.0f);
    AddPropFloatDefault(kMaskTime, kPropFloat, kRoleParameter4, L"MASK_TIME", Between(0.0f, 40.0f),
                        1.0f);
    AddPropIntDefault(kAccuracy, kPropInt, kRoleParameter4, L"ACCURACY", Between(0, 1), 0);
}

CalcObject* co_WaveTable_Rec::CreateInstance() const
{
    return new (std::nothrow) co_WaveTable_Rec();
}

int co_WaveTable_Rec::BuildTable(DSPBuildContext& context)
{
    body->writePos = 0;
    body->samplesPerMs = static_cast<float>(context.samplingRate) / 1000.0f;
    body->rateRatio = 1.0f;

    const float ringSamples = GetFloat(kBufSize) * body->samplesPerMs;
    if (ringSamples < kMinRingSamples)
        return SetErrorMessage(kErrBadSize);
    // BUF_SIZE has no maximum: a ring too long for an int position is as
    // invalid a size as one too short (and could never be allocated).
    if (!(ringSamples <= kMaxRingSamples))
        return SetErrorMessage(kErrBadSize);
    body->lengthInt = static_cast<int>(ringSamples);
    // The ring and its guards start silent.
    if (AllocZeroedFloats(body->table, static_cast<std::size_t>(body->lengthInt) + 16) < 0)
        return -1;

    body->mask = context.engine->raisedCosine;
    // The falling half of the cosine spans half the mask time. A mask time
    // of 0 gives an infinite step, which mutes nothing.
    const double halfMaskSamples = static_cast<double>(GetFloat(kMaskTime)) * 0.5
                                   * static_cast<double>(body->samplesPerMs);
    const double maskEntries = static_cast<int>(body->mask.scale);
    body->maskStep = static_cast<float>(halfMaskSamples > 0.0 ? maskEntries / halfMaskSamples
                                                              : HUGE_VAL);
    opcode = GetInt(kAccuracy) == 0 ? kOpWaveTableRecLinear : kOpWaveTableRecSinc;
    return 0;
}

int co_WaveTable_Rec::BindSource(DSPBuildContext& context)
{
    return CollectConnections(context, kInput) < 0 ? -1 : 0;
}

} // namespace DSP_OBJECTS
