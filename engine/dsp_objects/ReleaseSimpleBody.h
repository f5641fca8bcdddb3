#pragma once
// Shared by the classes that own exactly one plain heap body and whose
// first two properties are their two inputs.

#include "engine/core/CalcObject.h"

namespace DSP_OBJECTS {

// Frees the body if there is one; the object can be prepared again.
template <typename Body>
int ReleaseSimpleBody(Body*& body) noexcept
{
    delete body;
    body = nullptr;
    return 0;
}

// The ports of properties 0 and 1, in that order, linked to the step.
int BindTwoInputs(CalcObject& object, DSPBuildContext& context);

} // namespace DSP_OBJECTS
