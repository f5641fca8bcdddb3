#pragma once
// The engine's single state object: the class registry, every object the
// clients create, the patches between their properties, the copies of bulk
// values and the sampling rate. All of it is used from the thread that makes
// the structural calls; the clients make none while audio runs.

#include "CalcObject.h"
#include "ClassRegistry.h"

#include <map>
#include <memory>
#include <vector>

class DSPEngine;

// Makes room for one more element, growing geometrically so that a long run
// of appends stays linear.
template <typename T>
void ReserveOneMore(std::vector<T>& v)
{
    if (v.size() == v.capacity())
        v.reserve(v.capacity() < 8 ? 8 : 2 * v.capacity());
}

// One patch into an input, or one base value when `source` is null.
struct PatchRecord {
    CalcObject* source = nullptr;
    int sourceProp = 0;
    CalcObject* destination = nullptr;
    int destinationProp = 0;
    float gain = 0.0f;
};

// Destination object index * 256 + property index: every record of one
// input lies under one key.
using PatchKey = int;
constexpr PatchKey MakePatchKey(int objectIndex, int prop)
{
    return objectIndex * 256 + prop;
}

class CalcObjectManager {
public:
    CalcObjectManager() = default;
    CalcObjectManager(const CalcObjectManager&) = delete;
    CalcObjectManager& operator=(const CalcObjectManager&) = delete;

    int Initialize();
    int ClearCalcObjects();
    int SetSamplingRate(int rate);
    int GetSamplingRate() const { return samplingRate; }

    int MakeCalcObject(int classIndex);
    int Patch(int srcObject, int srcProp, int dstObject, int dstProp, float gain);
    int PatchBase(int dstObject, int dstProp, float base);
    int SetValueFloat(int object, int prop, float value);
    int SetValueInt(int object, int prop, int value);
    int SetValueStr(int object, int prop, const std::wstring& value);
    int SetValueBulkFloat(int object, int prop, const float* values, int count);
    int AppendObject2Object(int parentObject, int childObject);

    // Runs the three build passes into `engine`; 0 or the first failure.
    int PrepareDSP(DSPEngine& engine);
    // Releases every object's processing state, in object order.
    void ReleaseAllDSP();

    const ClassRegistry& Registry() const { return registry; }
    const std::multimap<PatchKey, PatchRecord>& GetPatches() const { return patches; }

    // Bulk copies are listed here and freed together; the reservation
    // lets a setter append without a failure after the copy is made.
    void ReserveBulkValue() { ReserveOneMore(bulkValues); }
    void AddBulkValue(std::unique_ptr<BulkValue> bulk) { bulkValues.push_back(std::move(bulk)); }
    void DeleteBulkRecords();

private:
    CalcObject* ObjectAt(int index) const;
    void DeleteObjects();

    ClassRegistry registry;
    std::multimap<PatchKey, PatchRecord> patches;
    // Declared before the objects, which refer to them, so that they
    // outlive the objects.
    std::vector<std::unique_ptr<BulkValue>> bulkValues;
    std::vector<CalcObject*> unattached;
    std::vector<CalcObject*> topLevel;
    std::vector<std::unique_ptr<CalcObject>> objects;
    int samplingRate = 0;
};

CalcObjectManager& GetCalcObjectManager();
