#include "co_Compressor.h"

#include "co_CompressorElement.h"
#include "engine/core/EngineErrors.h"

#include <new>

namespace DSP_OBJECTS {

co_Compressor::co_Compressor()
{
    className = L"COMPRESSOR";
    role = kObjectParent;
    category = kCategoryOther;
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"THRESHOLD", Between(-90.0f, 0.0f), 0.0f);
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"RATIO", Between(0.001f, 1000.0f), 1.0f);
    AddPropIntDefault(kPropInt, kRoleParameter4, L"TYPE", Between(0, 1), 0);
    AddPropIntDefault(kPropInt, kRoleParameter4, L"LINK", Between(0, 1), 0);
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"ATTACK", Between(0.0f, 1000.0f), 0.0f);
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"RELEASE", Between(0.0f, 1000.0f), 0.0f);
    AddPropFloatDefault(kPropFloat, kRoleParameter4, L"LOOKAHEAD", Between(0.0f, 100.0f), 0.0f);
}

CalcObject* co_Compressor::CreateInstance() const
{
    return new (std::nothrow) co_Compressor();
}

int co_Compressor::AllocateOutputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_Compressor::BindInputs(DSPBuildContext&)
{
    return RefuseUnbuiltClass();
}

int co_Compressor::ReleaseDSP()
{
    return 0;
}

int co_Compressor::AppendChild(CalcObject* child)
{
    if (auto* p = dynamic_cast<co_CompressorElement*>(child)) {
        elements.push_back(p);
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

} // namespace DSP_OBJECTS
