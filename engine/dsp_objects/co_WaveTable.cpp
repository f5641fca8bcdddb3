/*
 * Fills the processing body for a table that is not recorded into: the source check refuses an
 * unset TABLE, while the build step stores the guarded table, its length and its rate factors, and
 * picks the linear or sinc opcode from ACCURACY.
 */
#include "co_WaveTable.h"

#include "GuardedTable.h"
#include "WaveTableBody.h"
#include "engine/core/DSPBuildContext.h"
#include "engine/core/DSPOpcode.h"
#include "engine/core/EngineErrors.h"

#include <new>

namespace DSP_OBJECTS {

co_WaveTable::co_WaveTable()
{
    className = L"WAVETABLE";
    role = kObjectParent;
    category = kCategoryOther;
    AddProp(kTable, kPropBulkFloat, kRoleParameter4, L"TABLE");
    // Optional: the engine's rate stands in while it is unset.
    AddPropIntRange(kSamplingRate, kPropInt, kRoleParameter4, L"SAMPLING_RATE", AtLeast(1));
    AddPropIntDefault(kAccuracy, kPropInt, kRoleParameter4, L"ACCURACY", Between(0, 1), 0);
}

CalcObject* co_WaveTable::CreateInstance() const
{
    return new (std::nothrow) co_WaveTable();
}

int co_WaveTable::CheckSource(DSPBuildContext&)
{
    return IsValueSet(kTable) ? 0 : SetErrorMessage(kErrValueNotSet);
}

int co_WaveTable::BuildTable(DSPBuildContext& context)
{
    // -1 stands for no recording position; the ring of WAVETABLE_REC starts its own at 0.
    body->writePos = -1;
    const int rate = IsValueSet(kSamplingRate) ? GetInt(kSamplingRate) : context.samplingRate;
    // Turns a reader's milliseconds into table samples, while rateRatio relates the table's rate
    // to the engine's: a 22050 Hz table in a 44100 Hz engine gives 22.05 and 0.5.
    body->samplesPerMs = static_cast<float>(rate) / 1000.0f;
    body->rateRatio = static_cast<float>(rate) / static_cast<float>(context.samplingRate);

    const BulkValue* values = GetBulk(kTable);
    if (values == nullptr)
        return SetErrorMessage(kErrInternal);
    if (values->count < kMinTableValues || values->count > kMaxTableValues)
        return SetErrorMessage(kErrBadSize);
    body->lengthInt = values->count;
    body->table = MakeGuardedTable(values->data.get(), values->count);
    if (body->table == nullptr)
        return SetErrorMessage(kErrInternal);
    body->maskStep = 0.0f;
    opcode = GetInt(kAccuracy) == 0 ? kOpWaveTableLinear : kOpWaveTableSinc;
    return 0;
}

} // namespace DSP_OBJECTS
