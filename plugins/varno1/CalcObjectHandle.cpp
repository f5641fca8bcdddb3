/*
 * Turns handle calls into engine calls by index, passing results through Check and stopping a
 * default handle before its -1 indices reach the engine.
 */
#include "CalcObjectHandle.h"

CalcObjectHandle CalcObjectHandle::Make(dorve::DSPEngineClient& engine, const wchar_t* classKey)
{
    int classIndex = -1;
    engine.Check(engine.api.GetClassIndexByName(classKey, &classIndex));
    // Check hands back the call's result, here the new object's index.
    const int objectId = engine.Check(engine.api.MakeCalcObject(classIndex));
    return CalcObjectHandle(engine, objectId, classIndex);
}

PropRef CalcObjectHandle::operator[](const wchar_t* name) const
{
    dorve::DSPEngineClient& e = Engine();
    int prop = -1;
    // Names are looked up by class, which is why the handle keeps its class index.
    e.Check(e.api.GetPropIndexByIndexName(classIndex, name, &prop));
    return PropRef(e, objectId, prop);
}

void CalcObjectHandle::AppendTo(const CalcObjectHandle& parent) const
{
    dorve::DSPEngineClient& e = Engine();
    parent.Engine(); // a parent never made is refused like a child never made
    // The parent's index goes first. The call runs on the child's engine, so both handles must
    // belong to the same one.
    e.Check(e.api.AppendObject2Object(parent.objectId, objectId));
}

void CalcObjectHandle::SetValueBulkFloat(const wchar_t* name, const float* values, int count) const
{
    const PropRef prop = (*this)[name];
    Engine().Check(Engine().api.SetValueBulkFloat(objectId, prop.Prop(), values, count));
}

dorve::DSPEngineClient& CalcObjectHandle::Engine() const
{
    if (engine == nullptr)
        throw dorve::Exception(kNeverMadeText);
    return *engine;
}
