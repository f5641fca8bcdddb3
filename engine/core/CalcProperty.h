#pragma once
// One declared property of a calculation object: its value type, role,
// optional bounds, signal slot and value.

#include "AlignedFloats.h"

#include <string>

enum PropType : int {
    kPropFloat = 0,
    kPropInt = 1,
    kPropString = 2,
    kPropBulkFloat = 3,
};

enum PropRole : int {
    kRoleOutput = 0,       // a signal others read; cannot be set
    kRolePresetOutput = 1, // an output that also takes a preset value
    kRoleInput = 2,        // computed from patches; cannot be set
    kRoleParameter = 3,
    kRoleParameter4 = 4, // same rules as kRoleParameter
};

enum ObjectRole : int {
    kObjectStandAlone = 1,
    kObjectParent = 2,
    kObjectChild = 3,
};

enum ObjectCategory : int {
    kCategoryMouse = 1,
    kCategoryOther = 2,
};

// Bounds passed to the declaration operations; a bound whose flag is false
// is ignored whatever its number.
template <typename T>
struct PropRange {
    T min{};
    bool minOn = false;
    T max{};
    bool maxOn = false;
};

using IntRange = PropRange<int>;
using FloatRange = PropRange<float>;

// Both bounds enforced, as most declarations have them.
constexpr IntRange Between(int min, int max)
{
    return {min, true, max, true};
}
constexpr FloatRange Between(float min, float max)
{
    return {min, true, max, true};
}
constexpr IntRange AtLeast(int min)
{
    return {min, true, 0, false};
}
constexpr FloatRange AtLeast(float min)
{
    return {min, true, 0.0f, false};
}
constexpr FloatRange NoRange()
{
    return {};
}

// The engine's own 16-byte-aligned copy of a bulk-float value, owned by the
// object manager.
struct BulkValue {
    AlignedFloatPtr data;
    int count = 0;
};

union ValueCell {
    float f;
    int i;
    BulkValue* bulk;
};

struct CalcProperty {
    int type = -1;
    int role = -1;
    std::wstring name;
    int intMin = 0;
    bool intMinOn = false;
    int intMax = 0;
    bool intMaxOn = false;
    float floatMin = 0.0f;
    bool floatMinOn = false;
    float floatMax = 0.0f;
    bool floatMaxOn = false;
    int slot = -1;
    bool valueSet = false;
    ValueCell value{.bulk = nullptr};
    std::wstring stringValue;
};
