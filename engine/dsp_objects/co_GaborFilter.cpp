#include "co_GaborFilter.h"

#include "co_GaborElement.h"
#include "engine/core/EngineErrors.h"

#include <new>

namespace DSP_OBJECTS {

co_GaborFilter::co_GaborFilter()
{
    className = L"GABOR_FILTER";
    role = kObjectParent;
    category = kCategoryOther;
    AddPropFloatRange(kPropFloat, kRoleParameter4, L"FREQ", Between(20.0f, 20000.0f));
    AddPropFloatRange(kPropFloat, kRoleParameter4, L"WIDTH", Between(1.0f, 100.0f));
}

CalcObject* co_GaborFilter::CreateInstance() const
{
    return new (std::nothrow) co_GaborFilter();
}

int co_GaborFilter::AllocateOutputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_GaborFilter::BindInputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_GaborFilter::ReleaseDSP()
{
    return 0;
}

int co_GaborFilter::AppendChild(CalcObject* child)
{
    if (auto* p = dynamic_cast<co_GaborElement*>(child)) {
        elements.push_back(p);
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

} // namespace DSP_OBJECTS
