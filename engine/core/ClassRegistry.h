#pragma once
// The registered classes: one prototype per class, its position the class
// index, and one name map that resolves class keys and, joined with "!!!",
// property names.

#include "CalcObject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ClassRegistry {
public:
    // Registers the 51 classes on the first call; later calls change nothing.
    int RegisterClasses();

    int GetCalcClassCount() const { return static_cast<int>(prototypes.size()); }
    // Null when the index is outside the registry.
    const CalcObject* Prototype(int classIndex) const;

    // Kind: the category, plus 100 for a parent class.
    int GetCalcClassInfo(int classIndex, wchar_t* name, int* kind) const;
    int GetPropCount(int classIndex) const;
    int GetPropInfo(int classIndex, int propIndex, wchar_t* name, int* type, int* role) const;
    int GetClassIndexByName(const std::wstring& className, int* classIndex) const;
    int GetPropIndexByName(const std::wstring& className, const std::wstring& propName,
                           int* propIndex) const;
    int GetPropIndexByIndexName(int classIndex, const std::wstring& propName, int* propIndex) const;

    // Room the callers give a class or property name, terminator included.
    static constexpr std::size_t kNameBufferChars = 100;

private:
    void RegisterClass(std::unique_ptr<CalcObject> prototype);
    int Lookup(const std::wstring& key, int* index) const;

    std::vector<std::unique_ptr<CalcObject>> prototypes;
    std::map<std::wstring, int> names;
};
