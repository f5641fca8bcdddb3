/*
 * Answers questions about the registered classes from two stores that RegisterClass fills
 * together: a vector of prototypes, whose positions are the class indexes, and a name map. Queries
 * by class index start at Prototype, which checks the bounds, and queries by name end in Lookup. A
 * failed query reports its error through SetErrorMessage and returns what that call gives.
 */
#include "ClassRegistry.h"

#include "EngineErrors.h"

#include <algorithm>

namespace {

// Joins a class and a property name into one key: property "B" of class "A" is found under
// "A!!!B", so equal property names of different classes stay apart.
const std::wstring kPropSeparator = L"!!!";

// Copies a name into a caller's buffer of kNameBufferChars; 102 when it
// does not fit with its terminator.
int CopyName(const std::wstring& source, wchar_t* name)
{
    // 99 characters is the longest name that fits, since the terminator takes the last of the 100
    // places.
    if (source.size() >= ClassRegistry::kNameBufferChars)
        return SetErrorMessage(kErrInternal);
    std::copy(source.begin(), source.end(), name);
    name[source.size()] = L'\0';
    return 0;
}

} // namespace

const CalcObject* ClassRegistry::Prototype(int classIndex) const
{
    if (classIndex < 0 || classIndex >= GetCalcClassCount())
        return nullptr;
    return prototypes[static_cast<std::size_t>(classIndex)].get();
}

void ClassRegistry::RegisterClass(std::unique_ptr<CalcObject> prototype)
{
    // The count taken before the push is the position the new prototype gets.
    const int classIndex = GetCalcClassCount();
    const std::wstring key = prototype->GetClassName();
    prototypes.push_back(std::move(prototype));
    const CalcObject& p = *prototypes.back();
    // emplace leaves an existing key alone, so with a repeated name the first registration keeps
    // it.
    names.emplace(key, classIndex);
    for (int i = 0; i < p.GetPropCount(); ++i)
        names.emplace(key + kPropSeparator + p.GetProp(i).name, i);
}

int ClassRegistry::Lookup(const std::wstring& key, int* index) const
{
    const auto found = names.find(key);
    // On this path *index keeps the value the caller had in it.
    if (found == names.end())
        return SetErrorMessage(kErrBadIndex);
    *index = found->second;
    return 0;
}

int ClassRegistry::GetCalcClassInfo(int classIndex, wchar_t* name, int* kind) const
{
    const CalcObject* p = Prototype(classIndex);
    if (p == nullptr)
        return SetErrorMessage(kErrBadIndex);
    *kind = p->GetCategory() + (p->IsParent() ? 100 : 0);
    // The kind is already written if the name turns out too long here.
    return CopyName(p->GetClassName(), name);
}

int ClassRegistry::GetPropCount(int classIndex) const
{
    const CalcObject* p = Prototype(classIndex);
    if (p == nullptr)
        return SetErrorMessage(kErrBadIndex);
    return p->GetPropCount();
}

int ClassRegistry::GetPropInfo(int classIndex, int propIndex, wchar_t* name, int* type,
                               int* role) const
{
    const CalcObject* p = Prototype(classIndex);
    if (p == nullptr || propIndex < 0 || propIndex >= p->GetPropCount())
        return SetErrorMessage(kErrBadIndex);
    const CalcProperty& prop = p->GetProp(propIndex);
    *type = prop.type;
    *role = prop.role;
    return CopyName(prop.name, name);
}

int ClassRegistry::GetClassIndexByName(const std::wstring& className, int* classIndex) const
{
    return Lookup(className, classIndex);
}

int ClassRegistry::GetPropIndexByName(const std::wstring& className, const std::wstring& propName,
                                      int* propIndex) const
{
    return Lookup(className + kPropSeparator + propName, propIndex);
}

int ClassRegistry::GetPropIndexByIndexName(int classIndex, const std::wstring& propName,
                                           int* propIndex) const
{
    const CalcObject* p = Prototype(classIndex);
    if (p == nullptr)
        return SetErrorMessage(kErrBadIndex);
    return Lookup(p->GetClassName() + kPropSeparator + propName, propIndex);
}
