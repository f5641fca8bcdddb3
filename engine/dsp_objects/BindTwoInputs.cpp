/*
 * Collects property 0, then 1, and links them, returning -1 without linking if either collection
 * fails.
 */
#include "BindTwoInputs.h"

namespace DSP_OBJECTS {

int BindTwoInputs(CalcObject& object, DSPBuildContext& context)
{
    if (object.CollectConnections(context, 0) < 0 || object.CollectConnections(context, 1) < 0)
        return -1;
    return object.LinkStepInputs(context);
}

} // namespace DSP_OBJECTS
