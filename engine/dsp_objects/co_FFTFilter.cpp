#include "co_FFTFilter.h"

#include "co_FFTElement.h"
#include "engine/core/EngineErrors.h"

#include <new>

namespace DSP_OBJECTS {

co_FFTFilter::co_FFTFilter()
{
    className = L"FFT_FILTER";
    role = kObjectParent;
    category = kCategoryOther;
    AddProp(kPropFloat, kRoleInput, L"INPUT");
    AddPropIntRange(kPropInt, kRoleParameter4, L"FFT_SIZE", Between(0, 6));
}

CalcObject* co_FFTFilter::CreateInstance() const
{
    return new (std::nothrow) co_FFTFilter();
}

int co_FFTFilter::AllocateOutputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_FFTFilter::BindInputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_FFTFilter::ReleaseDSP()
{
    return 0;
}

int co_FFTFilter::AppendChild(CalcObject* child)
{
    if (auto* p = dynamic_cast<co_FFTElement*>(child)) {
        elements.push_back(p);
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

} // namespace DSP_OBJECTS
