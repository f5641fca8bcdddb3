#pragma once
// A builder's name for one engine object: the object's index and its class
// index. A plain value; the engine owns the object. A default handle names
// no object yet (arrays sized for the heaviest load hold them); using one
// throws instead of reaching the engine.

#include "PropRef.h"

#include "client/DSPEngineClient.h"

class CalcObjectHandle {
public:
    static constexpr const wchar_t* kNeverMadeText = L"作成前の計算オブジェクトが使用されました";

    CalcObjectHandle() = default;
    // Makes an object of the registered class `classKey`.
    static CalcObjectHandle Make(dorve::DSPEngineClient& engine, const wchar_t* classKey);

    // The property `name` of this object, with gain 1.
    PropRef operator[](const wchar_t* name) const;
    void AppendTo(const CalcObjectHandle& parent) const;
    // The engine copies the values at once.
    void SetValueBulkFloat(const wchar_t* name, const float* values, int count) const;

private:
    CalcObjectHandle(dorve::DSPEngineClient& engine, int objectId, int classIndex)
        : engine(&engine), objectId(objectId), classIndex(classIndex)
    {
    }

    // The engine, or kNeverMadeText.
    dorve::DSPEngineClient& Engine() const;

    dorve::DSPEngineClient* engine = nullptr;
    int objectId = -1;
    int classIndex = -1;
};
