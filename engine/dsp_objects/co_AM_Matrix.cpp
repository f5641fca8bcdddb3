#include "co_AM_Matrix.h"

#include "co_AM_Carrier.h"
#include "co_AM_Modulator.h"
#include "engine/core/EngineErrors.h"

#include <new>

namespace DSP_OBJECTS {

co_AM_Matrix::co_AM_Matrix()
{
    className = L"AM_MATRIX";
    role = kObjectParent;
    category = kCategoryOther;
}

CalcObject* co_AM_Matrix::CreateInstance() const
{
    return new (std::nothrow) co_AM_Matrix();
}

int co_AM_Matrix::AllocateOutputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_AM_Matrix::BindInputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_AM_Matrix::ReleaseDSP()
{
    return 0;
}

int co_AM_Matrix::AppendChild(CalcObject* child)
{
    if (auto* p = dynamic_cast<co_AM_Modulator*>(child)) {
        modulators.push_back(p);
        return 0;
    }
    if (auto* p = dynamic_cast<co_AM_Carrier*>(child)) {
        carriers.push_back(p);
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

} // namespace DSP_OBJECTS
