/*
 * Keeps a calculation object's property table, checks values and patches against it, and turns the
 * patches into engine terms during preparation. Constructors append properties in index order; the
 * setters then test index, type and role, and a range where one is enforced, before storing.
 * During a build, AddStep records the object's step, CollectConnections writes the terms of an
 * input, and LinkStepInputs joins the two. Sources must have their slots before connections are
 * collected, and ResetBuildState clears these indices for the next build.
 */
#include "CalcObject.h"

#include "AlignedFloats.h"
#include "CalcObjectManager.h"
#include "DSPBuildContext.h"
#include "EngineErrors.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

bool TakesPresetValue(int role)
{
    return role == kRolePresetOutput || role == kRoleParameter || role == kRoleParameter4;
}

// Unlike the scalar and string setters, the bulk setter refuses a preset output; only the two
// parameter roles take bulk data.
bool TakesBulkValue(int role)
{
    return role == kRoleParameter || role == kRoleParameter4;
}

bool IsSignal(int role)
{
    return role == kRoleOutput || role == kRoleInput;
}

} // namespace

std::size_t CalcObject::CheckedIndex(int index) const
{
    if (index < 0 || index >= GetPropCount())
        throw std::out_of_range("property index");
    return static_cast<std::size_t>(index);
}

int CalcObject::ResolveLinks(DSPBuildContext&)
{
    return 0;
}

int CalcObject::RefuseUnbuiltClass()
{
    return SetErrorMessage(kErrInternal);
}

void CalcObject::AppendProp(int index, int type, int role, const wchar_t* name, CalcProperty prop)
{
    // The count so far is the one index accepted: with two properties declared, the next call must
    // pass 2. The vector position thus equals the index that clients use.
    if (index != GetPropCount())
        throw std::logic_error("property declared out of its index order");
    prop.type = type;
    prop.role = role;
    prop.name = name;
    properties.push_back(std::move(prop));
}

void CalcObject::AddProp(int index, int type, int role, const wchar_t* name)
{
    AppendProp(index, type, role, name, CalcProperty{});
}

void CalcObject::AddPropIntRange(int index, int type, int role, const wchar_t* name, IntRange range)
{
    if (type != kPropInt)
        throw std::logic_error("int range on a property that is not int");
    CalcProperty prop;
    prop.intMin = range.min;
    prop.intMinOn = range.minOn;
    prop.intMax = range.max;
    prop.intMaxOn = range.maxOn;
    AppendProp(index, type, role, name, std::move(prop));
}

void CalcObject::AddPropFloatRange(int index, int type, int role, const wchar_t* name,
                                   FloatRange range)
{
    if (type != kPropFloat)
        throw std::logic_error("float range on a property that is not float");
    CalcProperty prop;
    prop.floatMin = range.min;
    prop.floatMinOn = range.minOn;
    prop.floatMax = range.max;
    prop.floatMaxOn = range.maxOn;
    AppendProp(index, type, role, name, std::move(prop));
}

void CalcObject::AddPropIntDefault(int index, int type, int role, const wchar_t* name,
                                   IntRange range, int value)
{
    if (IsSignal(role))
        throw std::logic_error("default on a signal property");
    AddPropIntRange(index, type, role, name, range);
    // AddPropIntRange has just appended the property, so back() is the one to fill. Marking it set
    // lets AreValuesReady pass without a client call.
    properties.back().value.i = value;
    properties.back().valueSet = true;
}

void CalcObject::AddPropFloatDefault(int index, int type, int role, const wchar_t* name,
                                     FloatRange range, float value)
{
    if (IsSignal(role))
        throw std::logic_error("default on a signal property");
    AddPropFloatRange(index, type, role, name, range);
    properties.back().value.f = value;
    properties.back().valueSet = true;
}

void CalcObject::StoreValue(int prop, ValueCell value)
{
    CalcProperty& p = GetProp(prop);
    p.value = value;
    p.valueSet = true;
}

void CalcObject::StoreString(int prop, const std::wstring& value)
{
    CalcProperty& p = GetProp(prop);
    p.stringValue = value;
    p.valueSet = true;
}

// Returns 0 after storing, or -1 with the first failed check as the error; a refused value leaves
// the old one in place. With limits 0 and 1 both enforced, 1.0 is stored and 1.5 refused.
int CalcObject::SetValueFloat(int prop, float value)
{
    if (prop < 0 || prop >= GetPropCount())
        return SetErrorMessage(kErrBadIndex);
    const CalcProperty& p = properties[prop];
    if (p.type != kPropFloat)
        return SetErrorMessage(kErrWrongType);
    if (!TakesPresetValue(p.role))
        return SetErrorMessage(kErrNotPresettable);
    // Written so that NaN passes unless a minimum is enforced.
    if ((p.floatMaxOn && value > p.floatMax) || (p.floatMinOn && !(value >= p.floatMin)))
        return SetErrorMessage(kErrOutOfRange);
    StoreValue(prop, ValueCell{.f = value});
    return 0;
}

int CalcObject::SetValueInt(int prop, int value)
{
    if (prop < 0 || prop >= GetPropCount())
        return SetErrorMessage(kErrBadIndex);
    const CalcProperty& p = properties[prop];
    if (p.type != kPropInt)
        return SetErrorMessage(kErrWrongType);
    if (!TakesPresetValue(p.role))
        return SetErrorMessage(kErrNotPresettable);
    if ((p.intMaxOn && value > p.intMax) || (p.intMinOn && value < p.intMin))
        return SetErrorMessage(kErrOutOfRange);
    StoreValue(prop, ValueCell{.i = value});
    return 0;
}

int CalcObject::SetValueStr(int prop, const std::wstring& value)
{
    if (prop < 0 || prop >= GetPropCount())
        return SetErrorMessage(kErrBadIndex);
    const CalcProperty& p = properties[prop];
    if (p.type != kPropString)
        return SetErrorMessage(kErrWrongType);
    if (!TakesPresetValue(p.role))
        return SetErrorMessage(kErrNotPresettable);
    StoreString(prop, value);
    return 0;
}

int CalcObject::SetValueBulkFloat(int prop, const float* values, int count)
{
    if (prop < 0 || prop >= GetPropCount())
        return SetErrorMessage(kErrBadIndex);
    const CalcProperty& p = properties[prop];
    if (p.type != kPropBulkFloat)
        return SetErrorMessage(kErrWrongType);
    if (!TakesBulkValue(p.role))
        return SetErrorMessage(kErrNotPresettable);
    if (count < 1)
        return SetErrorMessage(kErrBadSize);
    if (MakeBulkValue(prop, values, count) == nullptr)
        return SetErrorMessage(kErrInternal);
    return 0;
}

// Copies the caller's array, so the caller may free it after the call. The manager owns the copy
// and the property holds a plain pointer to it, which ForgetBulkValues must clear before the copy
// is freed. Null means that an allocation failed and the property is unchanged.
BulkValue* CalcObject::MakeBulkValue(int prop, const float* values, int count)
{
    CalcObjectManager& manager = GetCalcObjectManager();
    // Reserve the list entry first so that appending cannot fail after the
    // property already refers to the new copy.
    try {
        manager.ReserveBulkValue();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    std::unique_ptr<BulkValue> bulk(new (std::nothrow) BulkValue);
    if (bulk == nullptr)
        return nullptr;
    bulk->data = AllocAlignedFloats(static_cast<std::size_t>(count));
    if (bulk->data == nullptr)
        return nullptr;
    bulk->count = count;
    std::copy(values, values + count, bulk->data.get());
    BulkValue* const stored = bulk.get();
    // Setting a property again only redirects its pointer; the earlier copy stays with the manager
    // rather than being freed here.
    StoreValue(prop, ValueCell{.bulk = stored});
    manager.AddBulkValue(std::move(bulk));
    return stored;
}

int CalcObject::CheckPatchSource(int prop)
{
    if (prop < 0 || prop >= GetPropCount())
        return SetErrorMessage(kErrBadIndex);
    const int r = properties[prop].role;
    if (r != kRoleOutput && r != kRolePresetOutput)
        return SetErrorMessage(kErrNotPatchSource);
    return 0;
}

int CalcObject::CheckPatchDestination(int prop)
{
    if (prop < 0 || prop >= GetPropCount())
        return SetErrorMessage(kErrBadIndex);
    if (properties[prop].role != kRoleInput)
        return SetErrorMessage(kErrNotPatchDestination);
    return 0;
}

bool CalcObject::AreValuesReady() const
{
    for (const CalcProperty& p : properties)
        if (!IsSignal(p.role) && !p.valueSet)
            return false;
    return true;
}

void CalcObject::ForgetBulkValues()
{
    for (CalcProperty& p : properties) {
        if (p.type == kPropBulkFloat) {
            p.value.bulk = nullptr;
            // The flag falls with the pointer, so AreValuesReady asks for the data again before
            // another build; otherwise a null pointer would count as a set value.
            p.valueSet = false;
        }
    }
}

void CalcObject::ResetBuildState()
{
    for (CalcProperty& p : properties)
        p.slot = -1;
    stepIndex = -1;
    firstTermIndex = -1;
}

int CalcObject::AddStep(DSPBuildContext& context, int opcode, void* body, int outputSlot)
{
    BuildStep step;
    step.opcode = opcode;
    step.body = body;
    step.outputSlot = outputSlot;
    step.level = context.level;
    context.steps.push_back(step);
    // Remembers the newest step only: after a second AddStep, LinkStepInputs links that one and
    // not the first.
    stepIndex = static_cast<int>(context.steps.size()) - 1;
    return 0;
}

int CalcObject::CollectConnections(DSPBuildContext& context, int prop)
{
    const auto range = GetCalcObjectManager().GetPatches().equal_range(
        MakePatchKey(objectIndex, prop));
    if (range.first == range.second)
        return SetErrorMessage(kErrInputNotPatched);
    float base = 0.0f;
    for (auto it = range.first; it != range.second; ++it) {
        const PatchRecord& record = it->second;
        if (record.source == nullptr) {
            base += record.gain;
            continue;
        }
        const int slot = record.source->GetSlot(record.sourceProp);
        if (slot < 0) {
            // Drops the terms gathered so far so that they cannot mix into the next input
            // collected with this context.
            context.pending.clear();
            return SetErrorMessage(kErrSourceHasNoSlot);
        }
        context.pending.push_back(PatchConnection{slot, record.gain});
    }
    context.pending.push_back(PatchConnection{-1, base});
    const int first = context.EmitConnectionTerms();
    // The first input collected sets the start; later inputs must not move it, because
    // LinkStepInputs hands the step just this one index.
    if (firstTermIndex == -1)
        firstTermIndex = first;
    return first;
}

// The child looks up its patches by its own object index, but the parent records the start as well
// when it has none yet, so the parent's step can begin at a child's terms.
int CalcObject::CollectChildConnections(DSPBuildContext& context, CalcObject* child, int prop)
{
    const int first = child->CollectConnections(context, prop);
    if (first >= 0 && firstTermIndex == -1)
        firstTermIndex = first;
    return first;
}

int CalcObject::LinkStepInputs(DSPBuildContext& context)
{
    // Needs AddStep and at least one collected input first, in either order.
    if (firstTermIndex < 0 || stepIndex < 0)
        throw std::logic_error("step inputs linked before any input was collected");
    context.steps[static_cast<std::size_t>(stepIndex)].firstTermIndex = firstTermIndex;
    return 0;
}
