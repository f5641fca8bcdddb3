#pragma once
// Base of the two particle worlds ("LD_WORLD", "HD_WORLD"): the children
// both take, a sensor and any number of zones. The worlds never own their
// children; every object belongs to the object manager.

#include "engine/core/CalcObject.h"

#include <vector>

namespace MOTION_OBJECTS {

class co_AbstractZone;
class co_Sensor;

class co_AbstractWorld : public CalcObjectParent {
protected:
    co_AbstractWorld();

    // Takes a zone into the list of its shape and returns true; false,
    // with no error, when the child is no zone.
    bool AppendZone(CalcObject* child);
    // 0 when the world had no sensor yet; -1 after storing 112.
    int AppendSensor(co_Sensor* child);

    co_Sensor* sensor = nullptr;
    // Each in append order; the record order of preparation follows it.
    std::vector<co_AbstractZone*> otZones;
    std::vector<co_AbstractZone*> conZones;
    std::vector<co_AbstractZone*> periZones;
};

} // namespace MOTION_OBJECTS
