/*
 * Forwards each property write to the engine client's api and hands the result to Check.
 */
#include "PropRef.h"

void PropRef::SetFloat(float value) const
{
    engine->Check(engine->api.SetValueFloat(object, prop, value));
}

void PropRef::SetInt(int value) const
{
    engine->Check(engine->api.SetValueInt(object, prop, value));
}

void PropRef::SetBase(float value) const
{
    engine->Check(engine->api.PatchBase(object, prop, value));
}

void PropRef::PatchFrom(const PropRef& term) const
{
    // Only the term's gain counts; this input's own gain is ignored.
    engine->Check(engine->api.Patch(term.object, term.prop, object, prop, term.gain));
}
