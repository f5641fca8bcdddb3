#include "co_Convolver.h"

#include "co_ConvolverElement.h"
#include "engine/core/EngineErrors.h"

#include <new>

namespace DSP_OBJECTS {

co_Convolver::co_Convolver()
{
    className = L"CONVOLVER";
    role = kObjectParent;
    category = kCategoryOther;
    AddProp(kPropFloat, kRoleInput, L"INPUT");
    AddPropIntRange(kPropInt, kRoleParameter4, L"FFT_SIZE", Between(0, 6));
}

CalcObject* co_Convolver::CreateInstance() const
{
    return new (std::nothrow) co_Convolver();
}

int co_Convolver::AllocateOutputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_Convolver::BindInputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_Convolver::ReleaseDSP()
{
    return 0;
}

int co_Convolver::AppendChild(CalcObject* child)
{
    if (auto* p = dynamic_cast<co_ConvolverElement*>(child)) {
        elements.push_back(p);
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

} // namespace DSP_OBJECTS
