#include "co_WaveTableOSC.h"

#include "co_WaveTableOSC_Out.h"
#include "engine/core/EngineErrors.h"

#include <new>

namespace DSP_OBJECTS {

co_WaveTableOSC::co_WaveTableOSC()
{
    className = L"WAVETABLE_OSC";
    role = kObjectParent;
    category = kCategoryOther;
    AddProp(kPropBulkFloat, kRoleParameter4, L"TABLE");
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"BASE_PITCH", Between(1.0f, 20000.0f), 1.0f);
    // Optional: the engine's rate stands in while it is unset.
    AddPropIntRange(kPropInt, kRoleParameter4, L"SAMPLING_RATE", AtLeast(1));
    AddPropIntDefault(kPropInt, kRoleParameter4, L"ACCURACY", Between(0, 1), 0);
}

CalcObject* co_WaveTableOSC::CreateInstance() const
{
    return new (std::nothrow) co_WaveTableOSC();
}

int co_WaveTableOSC::AllocateOutputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_WaveTableOSC::BindInputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_WaveTableOSC::ReleaseDSP()
{
    return 0;
}

int co_WaveTableOSC::AppendChild(CalcObject* child)
{
    if (auto* p = dynamic_cast<co_WaveTableOSC_Out*>(child)) {
        voices.push_back(p);
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

} // namespace DSP_OBJECTS
