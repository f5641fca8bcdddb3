#pragma once
// Shared by the classes whose first two properties are their two inputs,
// read by their bodies in that order.

#include "engine/core/CalcObject.h"

namespace DSP_OBJECTS {

// The ports of properties 0 and 1, in that order, linked to the step.
int BindTwoInputs(CalcObject& object, DSPBuildContext& context);

} // namespace DSP_OBJECTS
