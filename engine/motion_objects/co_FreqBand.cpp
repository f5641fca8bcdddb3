/*
 * Declares the settings of one analysis band; co_EvoWorld checks and reads them in its
 * AllocateOutputs, so the passes here stay empty.
 */
#include "co_FreqBand.h"

#include <new>

namespace MOTION_OBJECTS {

co_FreqBand::co_FreqBand()
{
    className = L"FREQ_BAND";
    role = kObjectChild;
    category = kCategoryOther;
    // FREQ and WIDTH are declared without a default, unlike WEIGHT. With FREQ 100 and WIDTH 10,
    // the window lasts 10 periods of 10 ms, or 100 ms.
    AddPropFloatRange(kFreq, kPropFloat, kRoleParameter4, L"FREQ", Between(20.0f, 20000.0f));
    // Length of the analysis window, in periods of FREQ.
    AddPropFloatRange(kWidth, kPropFloat, kRoleParameter4, L"WIDTH", Between(1.0f, 100.0f));
    AddPropFloatDefault(kWeight, kPropFloat, kRoleParameter4, L"WEIGHT", Between(0.0f, 100.0f),
                        1.0f);
}

CalcObject* co_FreqBand::CreateInstance() const
{
    return new (std::nothrow) co_FreqBand();
}

int co_FreqBand::AllocateOutputs(DSPBuildContext&)
{
    return 0;
}

int co_FreqBand::BindInputs(DSPBuildContext&)
{
    return 0;
}

int co_FreqBand::ReleaseDSP()
{
    return 0;
}

} // namespace MOTION_OBJECTS
