/*
 * Owns the calculation objects, the patches between them and the copies of bulk data, and runs the
 * passes that turn them into a program. An object's index is its place in the owning list; two
 * further lists of plain pointers hold the objects without a parent, with children waiting to be
 * attached kept apart from the rest. Clients make objects, set values, patch and append;
 * PrepareDSP then builds from the top-level list, and refuses while a child still waits.
 */
#include "CalcObjectManager.h"

#include "DSPBuildContext.h"
#include "EngineErrors.h"

#include <algorithm>
#include <new>

CalcObject* CalcObjectManager::ObjectAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(objects.size()))
        return nullptr;
    return objects[static_cast<std::size_t>(index)].get();
}

int CalcObjectManager::Initialize()
{
    ClearCalcObjects();
    registry.RegisterClasses();
    // The rate falls back to 0, so SetSamplingRate has to come after Initialize for PrepareDSP to
    // see it.
    samplingRate = 0;
    return 0;
}

int CalcObjectManager::ClearCalcObjects()
{
    // Containers of plain object pointers are emptied before the objects die. With the objects
    // gone, DeleteBulkRecords has no property to reset and just frees the copies.
    patches.clear();
    unattached.clear();
    topLevel.clear();
    DeleteObjects();
    DeleteBulkRecords();
    return 0;
}

void CalcObjectManager::DeleteObjects()
{
    objects.clear();
}

void CalcObjectManager::DeleteBulkRecords()
{
    for (const std::unique_ptr<CalcObject>& object : objects)
        object->ForgetBulkValues();
    bulkValues.clear();
}

int CalcObjectManager::SetSamplingRate(int rate)
{
    samplingRate = rate;
    return 0;
}

int CalcObjectManager::MakeCalcObject(int classIndex)
{
    const CalcObject* prototype = registry.Prototype(classIndex);
    if (prototype == nullptr)
        return SetErrorMessage(kErrBadIndex);
    // Room in both lists first, so that nothing can fail once the object
    // exists.
    ReserveOneMore(objects);
    ReserveOneMore(unattached);
    ReserveOneMore(topLevel);
    std::unique_ptr<CalcObject> object;
    try {
        object.reset(prototype->CreateInstance());
    } catch (...) {
        object.reset();
    }
    if (object == nullptr)
        return SetErrorMessage(kErrInternal);
    // Taken before the push, the size is the new object's position: with three objects made, the
    // next gets index 3.
    const int index = static_cast<int>(objects.size());
    object->SetObjectIndex(index);
    (object->IsChild() ? unattached : topLevel).push_back(object.get());
    objects.push_back(std::move(object));
    return index;
}

int CalcObjectManager::Patch(int srcObject, int srcProp, int dstObject, int dstProp, float gain)
{
    CalcObject* source = ObjectAt(srcObject);
    CalcObject* destination = ObjectAt(dstObject);
    if (source == nullptr || destination == nullptr)
        return SetErrorMessage(kErrBadIndex);
    if (source->CheckPatchSource(srcProp) != 0)
        return -1;
    if (destination->CheckPatchDestination(dstProp) != 0)
        return -1;
    patches.emplace(MakePatchKey(dstObject, dstProp),
                    PatchRecord{source, srcProp, destination, dstProp, gain});
    return 0;
}

int CalcObjectManager::PatchBase(int dstObject, int dstProp, float base)
{
    CalcObject* destination = ObjectAt(dstObject);
    if (destination == nullptr)
        return SetErrorMessage(kErrBadIndex);
    if (destination->CheckPatchDestination(dstProp) != 0)
        return -1;
    // A null source marks the record as a base, and its gain field then carries the constant that
    // CollectConnections adds up.
    patches.emplace(MakePatchKey(dstObject, dstProp),
                    PatchRecord{nullptr, 0, destination, dstProp, base});
    return 0;
}

int CalcObjectManager::SetValueFloat(int object, int prop, float value)
{
    CalcObject* o = ObjectAt(object);
    return o == nullptr ? SetErrorMessage(kErrBadIndex) : o->SetValueFloat(prop, value);
}

int CalcObjectManager::SetValueInt(int object, int prop, int value)
{
    CalcObject* o = ObjectAt(object);
    return o == nullptr ? SetErrorMessage(kErrBadIndex) : o->SetValueInt(prop, value);
}

int CalcObjectManager::SetValueStr(int object, int prop, const std::wstring& value)
{
    CalcObject* o = ObjectAt(object);
    return o == nullptr ? SetErrorMessage(kErrBadIndex) : o->SetValueStr(prop, value);
}

int CalcObjectManager::SetValueBulkFloat(int object, int prop, const float* values, int count)
{
    CalcObject* o = ObjectAt(object);
    return o == nullptr ? SetErrorMessage(kErrBadIndex) : o->SetValueBulkFloat(prop, values, count);
}

int CalcObjectManager::AppendObject2Object(int parentObject, int childObject)
{
    CalcObject* parentCandidate = ObjectAt(parentObject);
    if (parentCandidate == nullptr)
        return SetErrorMessage(kErrBadIndex);
    auto* parent = dynamic_cast<CalcObjectParent*>(parentCandidate);
    if (parent == nullptr)
        return SetErrorMessage(kErrNotParent);
    CalcObject* child = ObjectAt(childObject);
    if (child == nullptr)
        return SetErrorMessage(kErrBadIndex);
    // A child already held by a parent would be driven twice: its passes
    // would run twice and its first processing state would be lost.
    const bool free = std::find(topLevel.begin(), topLevel.end(), child) != topLevel.end()
                      || std::find(unattached.begin(), unattached.end(), child) != unattached.end();
    if (!free)
        return SetErrorMessage(kErrChildNotAccepted);
    const int result = parent->AppendChild(child);
    if (result < 0)
        return result;
    // Taken out only after the parent accepts, so a refused child keeps its place in its list and
    // can be offered to another parent.
    std::erase(topLevel, child);
    std::erase(unattached, child);
    return 0;
}

void CalcObjectManager::ReleaseAllDSP()
{
    // Walks the owning list, since attached children are no longer in topLevel.
    for (const std::unique_ptr<CalcObject>& object : objects)
        object->ReleaseDSP();
}

int CalcObjectManager::PrepareDSP(DSPEngine& engine)
{
    DSPBuildContext context;
    context.Begin(&engine, samplingRate);
    if (!unattached.empty())
        return SetErrorMessage(kErrUnattachedChild);
    for (const std::unique_ptr<CalcObject>& object : objects)
        object->ResetBuildState();
    // Mouse objects first, so that their outputs are up to date before any
    // other object reads them; the rest keep their creation order.
    std::stable_sort(topLevel.begin(), topLevel.end(),
                     [](const CalcObject* a, const CalcObject* b) {
                         // Objects of categories 2, 1, 2 come out as second, first, third; their
                         // indices stay as they were, since only topLevel is reordered.
                         return a->GetCategory() < b->GetCategory();
                     });

    // Outputs are allocated for the whole network and given slots before any input is bound, so a
    // patch may read an object that comes later in the list.
    if (const int result = context.RunPass(topLevel, &CalcObject::AllocateOutputs); result != 0)
        return result;
    if (context.AssignSlots() != 0)
        return -1;
    if (const int result = context.RunPass(topLevel, &CalcObject::BindInputs); result != 0)
        return result;
    if (context.CompileProgram() != 0)
        return -1;
    if (const int result = context.RunPass(topLevel, &CalcObject::ResolveLinks); result != 0)
        return result;
    // Reached only when all passes succeed: a failed build keeps the bulk data for another try,
    // while a build after a successful one needs it set again. Processing state must not point
    // into these copies.
    DeleteBulkRecords();
    return 0;
}
