#pragma once
// Base of the two particle worlds ("LD_WORLD", "HD_WORLD"): the children
// both take (a sensor and any number of zones), the sensor and zone set-up
// of their build passes, and the World record the passes fill. The worlds
// never own their children; every object belongs to the object manager.

#include "World.h"
#include "engine/core/CalcObject.h"

#include <memory>
#include <vector>

namespace MOTION_OBJECTS {

class co_AbstractZone;
class co_Sensor;

class co_AbstractWorld : public CalcObjectParent {
public:
    // Links every zone record to its first input term.
    int ResolveLinks(DSPBuildContext& context) override;
    // Frees the World record and everything it holds, however far the
    // passes came.
    int ReleaseDSP() override;

protected:
    co_AbstractWorld();

    // Takes a zone into the list of its shape and returns true; false,
    // with no error, when the child is no zone.
    bool AppendZone(CalcObject* child);
    // 0 when the world had no sensor yet; -1 after storing 112.
    int AppendSensor(co_Sensor* child);

    // A fresh World record; -1 after 102 when the engine's rate is 0 or
    // below (no speed per sample, timer step or life table exists there)
    // or the record cannot be allocated.
    int CreateState(int rate);
    // The pickup fields and table of the World record; the slot given to
    // the sensor's TOTAL, or -1 with the error set.
    int PrepareSensor(DSPBuildContext& context, int rate, bool lowDensity);
    // The zone records, one-time masks and timer step, after the grain
    // arrays exist; 0 or -1.
    int PrepareZones(int rate);
    // The sensor's POS_X and POS_Y ports (nothing without a sensor), then
    // the zones' ports; 0 or -1.
    int BindSensorInputs(DSPBuildContext& context);
    int BindZoneInputs(DSPBuildContext& context);
    // Links the step to its first port when the world collected any: a
    // world without a sensor and without zone inputs reads nothing.
    int LinkCollectedInputs(DSPBuildContext& context);

    co_Sensor* sensor = nullptr;
    // Each in append order; the record order of preparation follows it.
    std::vector<co_AbstractZone*> otZones;
    std::vector<co_AbstractZone*> conZones;
    std::vector<co_AbstractZone*> periZones;
    std::unique_ptr<World> state;

private:
    int MakeZoneRecord(co_AbstractZone* zone, ZoneRecord& record, bool perSecond, float rate);
    int BindZone(co_AbstractZone* zone, DSPBuildContext& context);
    int CopySensorTable(int rate, bool lowDensity);
};

} // namespace MOTION_OBJECTS
