#include "co_WaveTable.h"

#include "engine/core/EngineErrors.h"

#include <new>

namespace DSP_OBJECTS {

co_WaveTable::co_WaveTable()
{
    className = L"WAVETABLE";
    role = kObjectParent;
    category = kCategoryOther;
    AddProp(kPropBulkFloat, kRoleParameter4, L"TABLE");
    // Optional: the engine's rate stands in while it is unset.
    AddPropIntRange(kPropInt, kRoleParameter4, L"SAMPLING_RATE", AtLeast(1));
    AddPropIntDefault(kPropInt, kRoleParameter4, L"ACCURACY", Between(0, 1), 0);
}

CalcObject* co_WaveTable::CreateInstance() const
{
    return new (std::nothrow) co_WaveTable();
}

int co_WaveTable::CheckSource(DSPBuildContext&)
{
    return IsValueSet(kTable) ? 0 : SetErrorMessage(kErrValueNotSet);
}

int co_WaveTable::BuildTable(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

// The table's values are fixed: the step reads no port of the table's own.
int co_WaveTable::BindSource(DSPBuildContext&)
{
    return 0;
}

} // namespace DSP_OBJECTS
