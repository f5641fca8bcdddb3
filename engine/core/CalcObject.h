#pragma once
// Base of every calculation object. A class declares its properties in its
// constructor; clients address them by their index in declaration order.
// Everything here runs on the thread that makes the engine's structural
// calls; the audio thread sees only the processing state the build passes
// make from it.

#include "CalcProperty.h"

#include <string>
#include <vector>

class DSPBuildContext;

class CalcObject {
public:
    CalcObject() = default;
    CalcObject(const CalcObject&) = delete;
    CalcObject& operator=(const CalcObject&) = delete;
    virtual ~CalcObject() = default;

    // Value setters and patch checks: 0, or -1 after storing an error.
    virtual int SetValueBulkFloat(int prop, const float* values, int count);
    virtual int SetValueStr(int prop, const std::wstring& value);
    virtual int SetValueInt(int prop, int value);
    virtual int SetValueFloat(int prop, float value);
    virtual int CheckPatchSource(int prop);
    virtual int CheckPatchDestination(int prop);

    // A new default-constructed object of the same class, or null.
    virtual CalcObject* CreateInstance() const = 0;

    // The three preparation passes and the release of what they allocated.
    virtual int AllocateOutputs(DSPBuildContext& context) = 0;
    virtual int BindInputs(DSPBuildContext& context) = 0;
    virtual int ResolveLinks(DSPBuildContext& context);
    virtual int ReleaseDSP() = 0;

    int GetPropCount() const { return static_cast<int>(properties.size()); }
    // Throws std::out_of_range for an index outside 0 to count - 1.
    CalcProperty& GetProp(int index) { return properties[CheckedIndex(index)]; }
    const CalcProperty& GetProp(int index) const { return properties[CheckedIndex(index)]; }
    bool IsValueSet(int prop) const { return GetProp(prop).valueSet; }
    // True when every property that must be set before preparation is set.
    bool AreValuesReady() const;
    bool IsParent() const { return role == kObjectParent; }
    bool IsChild() const { return role == kObjectChild; }
    int GetCategory() const { return category; }
    int GetRole() const { return role; }
    const std::wstring& GetClassName() const { return className; }
    int GetObjectIndex() const { return objectIndex; }
    void SetObjectIndex(int index) { objectIndex = index; }
    int GetStepIndex() const { return stepIndex; }
    int GetFirstTermIndex() const { return firstTermIndex; }

    // Drops every reference to a bulk copy that the manager is freeing.
    void ForgetBulkValues();
    // Forgets slots, step and term indices of an earlier preparation.
    void ResetBuildState();

    // Build operations the passes call on their own object.
    float GetFloat(int prop) const { return properties[prop].value.f; }
    int GetInt(int prop) const { return properties[prop].value.i; }
    BulkValue* GetBulk(int prop) const { return properties[prop].value.bulk; }
    int SetSlot(int prop, int slot) { return properties[prop].slot = slot; }
    int GetSlot(int prop) const { return properties[prop].slot; }
    int AddStep(DSPBuildContext& context, int opcode, void* body, int outputSlot);
    int CollectConnections(DSPBuildContext& context, int prop);
    int CollectChildConnections(DSPBuildContext& context, CalcObject* child, int prop);
    int LinkStepInputs(DSPBuildContext& context);

protected:
    // Declaration operations, for class constructors only. Each takes the
    // index that the class's enum gives the property and throws
    // std::logic_error unless it is the next one in declaration order, so an
    // enum that drifts from its declarations fails the class's construction
    // (and Initialize) instead of addressing the wrong property.
    void AddProp(int index, int type, int role, const wchar_t* name);
    void AddPropIntDefault(int index, int type, int role, const wchar_t* name, IntRange range,
                           int value);
    void AddPropFloatDefault(int index, int type, int role, const wchar_t* name, FloatRange range,
                             float value);
    void AddPropIntRange(int index, int type, int role, const wchar_t* name, IntRange range);
    void AddPropFloatRange(int index, int type, int role, const wchar_t* name, FloatRange range);

    void StoreValue(int prop, ValueCell value);
    void StoreString(int prop, const std::wstring& value);
    BulkValue* MakeBulkValue(int prop, const float* values, int count);

    // Stand-in for the passes of a class whose processing is not built yet:
    // preparation refuses it instead of running it half-built.
    static int RefuseUnbuiltClass();

    std::vector<CalcProperty> properties;
    int category = 0;
    int role = 0;
    std::wstring className;
    int objectIndex = -1;
    int stepIndex = -1;
    int firstTermIndex = -1;

private:
    std::size_t CheckedIndex(int index) const;
    void AppendProp(int index, int type, int role, const wchar_t* name, CalcProperty prop);
};

// A calculation object that takes child objects. Each parent class keeps
// its own lists and never deletes a child: all objects belong to the
// object manager.
class CalcObjectParent : public CalcObject {
public:
    // 0 when the child is taken; -1 after storing 112 or 113.
    virtual int AppendChild(CalcObject* child) = 0;
};
