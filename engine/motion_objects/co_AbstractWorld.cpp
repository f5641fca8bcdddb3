/*
 * Turns the sensor and zones appended to a world into the World record that the sample loop steps.
 * Zones are sorted by shape as they arrive, and that grouping fixes the order of the records, of
 * the collected ports and of the links, so the three walks over the lists must stay alike.
 * CreateState comes first because the prepare methods write into its record; grains must be
 * allocated before PrepareZones, and ResolveLinks needs both the finished records and the
 * collected terms. Failures return -1 or an error result and leave the record partly filled.
 */
#include "co_AbstractWorld.h"

#include "co_AbstractZone.h"
#include "co_AcceleratorZone.h"
#include "co_ReflectorZone.h"
#include "co_Sensor.h"
#include "co_TeleportZone.h"
#include "engine/core/DSPBuildContext.h"
#include "engine/core/EngineErrors.h"

#include <new>

namespace MOTION_OBJECTS {

namespace {

// A world tells its one-time zones apart by one bit of each grain's mask.
constexpr std::size_t kMaxOneTimeZones = 32;
// Laws 5 to 7 read TABLE with eight guard values on either side.
constexpr int kMinSensorTable = 17;

} // namespace

co_AbstractWorld::co_AbstractWorld()
{
    role = kObjectParent;
    category = kCategoryOther;
}

// Returns false for a child that is not a zone and leaves the lists alone, so the caller can try
// it as something else. The shape is read here once and picks the list; within a list zones keep
// the order in which they were appended, which is also the order in which they act on a grain.
bool co_AbstractWorld::AppendZone(CalcObject* child)
{
    auto* zone = dynamic_cast<co_AbstractZone*>(child);
    if (zone == nullptr)
        return false;
    switch (zone->GetShape()) {
    case kZoneOneTime:
        otZones.push_back(zone);
        break;
    case kZoneContinuous:
        conZones.push_back(zone);
        break;
    default:
        periZones.push_back(zone);
        break;
    }
    return true;
}

// A world hears through one sensor at most; a second one is refused and the first stays in place.
int co_AbstractWorld::AppendSensor(co_Sensor* child)
{
    if (sensor != nullptr)
        return SetErrorMessage(kErrTooManyChildren);
    sensor = child;
    return 0;
}

// The old record goes before the rate is tested, so a failed call leaves no state behind. Later
// steps divide by the rate, hence the refusal of zero and below.
int co_AbstractWorld::CreateState(int rate)
{
    state.reset();
    if (rate <= 0)
        return SetErrorMessage(kErrInternal);
    state.reset(new (std::nothrow) World());
    if (state == nullptr)
        return SetErrorMessage(kErrInternal);
    return 0;
}

// Needs a state and a sensor, since both are dereferenced unchecked. It converts the sensor's
// scales into the units PickupResponse multiplies offsets by: table entries for the table laws,
// fractions of the reach for law 3 and for the vertical part of law 2.
int co_AbstractWorld::PrepareSensor(DSPBuildContext& context, int rate, bool lowDensity)
{
    World& w = *state;
    w.sincTable = context.engine->sinc;
    w.gaussTable = context.engine->gaussian;
    if (!sensor->IsValueSet(co_Sensor::kFunctionType))
        return SetErrorMessage(kErrValueNotSet);
    const int law = sensor->GetInt(co_Sensor::kFunctionType);
    const float scale = sensor->GetFloat(co_Sensor::kScale);
    const float scaleX = sensor->GetFloat(co_Sensor::kScaleX);
    const float scaleY = sensor->GetFloat(co_Sensor::kScaleY);
    // Laws 1, 2 and 4 measure distance in entries of the engine's tables.
    const float sincUnit = static_cast<float>(static_cast<int>(w.sincTable.scale));
    // The cast to int drops any fraction of the table's scale, so 100.7 would count as 100 entries
    // per unit.
    const float gaussUnit = static_cast<float>(static_cast<int>(w.gaussTable.scale));
    switch (law) {
    case 1:
        w.pickupScale = scale * sincUnit;
        break;
    case 2:
        w.pickupScale = scaleX * sincUnit;
        w.pickupScaleY = scaleY;
        break;
    case 3:
        w.pickupScale = scaleX;
        w.pickupScaleY = scaleY;
        break;
    case 4:
        w.pickupScale = scale * gaussUnit;
        break;
    default:
        // Law 5 is radial and reads no vertical scale; the 0 merely lets CopySensorTable fill the
        // field.
        w.pickupScaleY = law == 5 ? 0.0f : scaleY;
        if (CopySensorTable(rate, lowDensity) != 0)
            return -1;
        break;
    }
    // Set only once the law's scales and table are in place; until then the record keeps 0, for
    // which the step hears nothing.
    w.functionType = law;
    return sensor->SetSlot(co_Sensor::kTotal, context.TakeSlot());
}

int co_AbstractWorld::CopySensorTable(int rate, bool lowDensity)
{
    World& w = *state;
    // A table without its own sampling rate is taken to run at the engine's rate, which makes the
    // ratio below 1.
    const int tableRate = sensor->IsValueSet(co_Sensor::kSamplingRate)
                              ? sensor->GetInt(co_Sensor::kSamplingRate)
                              : rate;
    if (!sensor->IsValueSet(co_Sensor::kTable))
        return SetErrorMessage(kErrValueNotSet);
    const BulkValue* table = sensor->GetBulk(co_Sensor::kTable);
    if (table == nullptr || table->data == nullptr)
        return SetErrorMessage(kErrInternal);
    if (table->count < kMinSensorTable)
        return SetErrorMessage(kErrBadSize);
    if (w.CopySensorTable(table->data.get(), table->count) != 0)
        return -1;
    const float scale = sensor->GetFloat(co_Sensor::kScale);
    // The low-density world spans the table over the distance 0 to 1/SCALE;
    // the high-density world reads it as a signal of its own rate.
    w.pickupScale = lowDensity ? scale * w.sensorTableCountF
                               : scale * static_cast<float>(tableRate) / static_cast<float>(rate);
    if (w.pickupScaleY == 0.0f)
        w.pickupScaleY = w.pickupScale;
    return 0;
}

// AllocateZones sizes the one-time masks by the grain count, so the grains must already be
// allocated. The counts set here are the boundaries by which the step tells the three kinds of
// record apart.
int co_AbstractWorld::PrepareZones(int rate)
{
    World& w = *state;
    w.conCount = static_cast<int>(conZones.size());
    w.conOtCount = w.conCount + static_cast<int>(otZones.size());
    w.zoneCount = w.conOtCount + static_cast<int>(periZones.size());
    if (otZones.size() > kMaxOneTimeZones)
        return SetErrorMessage(kErrTooManyZones);
    if (w.AllocateZones(w.zoneCount, !otZones.empty()) != 0)
        return -1;
    w.samplePeriod = static_cast<float>(1.0 / rate);
    const float rateF = static_cast<float>(rate);
    ZoneRecord* record = w.zoneRecords.get();
    for (co_AbstractZone* zone : conZones)
        if (MakeZoneRecord(zone, *record++, true, rateF) != 0)
            return -1;
    // Each one-time zone gets its own bit: 1, 2, 4 and so on. With 32 zones the last takes the top
    // bit and the final shift leaves 0, which is never used.
    OtZoneMask bit = 1;
    for (co_AbstractZone* zone : otZones) {
        if (MakeZoneRecord(zone, *record, false, rateF) != 0)
            return -1;
        record->otBit = bit;
        record->otClearMask = ~bit;
        bit <<= 1;
        ++record;
    }
    for (co_AbstractZone* zone : periZones) {
        if (MakeZoneRecord(zone, *record, false, rateF) != 0)
            return -1;
        if (!zone->IsValueSet(zone->TriggerIndex()))
            return SetErrorMessage(kErrValueNotSet);
        const int trigger = zone->GetInt(zone->TriggerIndex());
        // TRIGGER counts from 1 and 0 means no click: 3 gives 1 << 2 = 4, matched against the
        // click edges of the sample.
        record->triggerMask = trigger == 0 ? 0u : 1u << (trigger - 1);
        ++record;
    }
    return 0;
}

// Fills all of a record except its mask bit, trigger and port pointer, which the callers add. The
// zone's class decides the effect, and the rectangle is required for each of them.
int co_AbstractWorld::MakeZoneRecord(co_AbstractZone* zone, ZoneRecord& record, bool perSecond,
                                     float rate)
{
    for (const int prop :
         {zone->TopIndex(), zone->BottomIndex(), zone->LeftIndex(), zone->RightIndex()})
        if (!zone->IsValueSet(prop))
            return SetErrorMessage(kErrValueNotSet);
    record.top = zone->GetFloat(zone->TopIndex());
    record.bottom = zone->GetFloat(zone->BottomIndex());
    record.left = zone->GetFloat(zone->LeftIndex());
    record.right = zone->GetFloat(zone->RightIndex());
    record.timer = 0.0f;
    record.fired = false;
    const bool oneTime = zone->GetShape() == kZoneOneTime;

    if (dynamic_cast<co_ReflectorZone*>(zone) != nullptr) {
        record.kind = kEffectReflect;
        if (!zone->IsValueSet(co_ReflectorZone::kDirection))
            return SetErrorMessage(kErrValueNotSet);
        // DIRECTION 0 flips y, 1 flips x, 2 both.
        constexpr int kModes[] = {2, 1, 3};
        // The value indexes the array directly, so it has to lie between 0 and 2.
        record.reflectMode = kModes[zone->GetInt(co_ReflectorZone::kDirection)];
        if (!zone->IsValueSet(co_ReflectorZone::kLimitSpeed))
            return SetErrorMessage(kErrValueNotSet);
        // Grain speeds are per sample, so the limit is converted too: 441 units per second at
        // 44100 Hz becomes 0.01.
        record.limitSpeed = zone->GetFloat(co_ReflectorZone::kLimitSpeed) / rate;
        // Only a one-time zone can set the amplitude outright; with the other shapes GAIN
        // multiplies what the grain has.
        if (oneTime && zone->GetInt(co_ReflectorZone::kOtGainType) == 1)
            record.kind = kEffectReflectSetGain;
    } else if (dynamic_cast<co_AcceleratorZone*>(zone) != nullptr) {
        record.kind = kEffectAccelerate;
        // A continuous zone's ANGLE is in degrees per second and its
        // ACCELERATION and GAIN per second as well.
        const double rateD = static_cast<double>(rate);
        // A nonzero angleFactor is also what tells UpdateAccelerator to scale the inputs. At 44100
        // Hz an ANGLE of 90 turns a grain by about 0.0000356 radians per sample, and an
        // ACCELERATION of 44100 leaves its speed unchanged.
        record.angleFactor = perSecond ? static_cast<float>(0.017453292519943278 / rateD) : 0.0f;
        record.rateFactor = perSecond ? static_cast<float>(1.0 / rateD) : 0.0f;
        // The cache must start as a matching set, because sine and cosine are computed only when
        // the angle differs from the cached one; an angle of 0 uses these values as they stand.
        record.cachedAngle = 0.0f;
        record.cosAngle = 1.0f;
        record.sinAngle = 0.0f;
        if (oneTime && zone->GetInt(co_AcceleratorZone::kOtGainType) == 1)
            record.kind = kEffectAccelerateSetGain;
    } else {
        record.kind = kEffectTeleport;
        // DIRECTION 0 mirrors y, 1 x, 2 both, 3 draws a random place.
        constexpr int kModes[] = {2, 1, 3, 4};
        record.teleportMode = kModes[zone->GetInt(co_TeleportZone::kDirection)];
    }
    return 0;
}

// Position x is collected before y, the order in which the step evaluates the two ports. Without a
// sensor nothing is collected, and a step that still read them would take other ports' terms.
int co_AbstractWorld::BindSensorInputs(DSPBuildContext& context)
{
    if (sensor == nullptr)
        return 0;
    if (CollectChildConnections(context, sensor, co_Sensor::kPosX) < 0
        || CollectChildConnections(context, sensor, co_Sensor::kPosY) < 0)
        return -1;
    return 0;
}

// In record order; a periodic zone's INTERVAL comes first, so the step reads
// it before deciding whether to read the rest.
int co_AbstractWorld::BindZoneInputs(DSPBuildContext& context)
{
    for (const std::vector<co_AbstractZone*>* list : {&conZones, &otZones, &periZones}) {
        for (co_AbstractZone* zone : *list) {
            if (zone->GetShape() == kZonePeriodic
                && CollectChildConnections(context, zone, zone->IntervalIndex()) < 0)
                return -1;
            if (BindZone(zone, context) != 0)
                return -1;
        }
    }
    return 0;
}

// The ports in the order ReadZoneInputs evaluates them.
int co_AbstractWorld::BindZone(co_AbstractZone* zone, DSPBuildContext& context)
{
    // Ports are read by advancing one pointer with no names attached, so swapping two calls here
    // would silently swap the inputs. A teleport has no ports of its own.
    if (dynamic_cast<co_ReflectorZone*>(zone) != nullptr) {
        if (CollectChildConnections(context, zone, co_ReflectorZone::kReflectance) < 0
            || CollectChildConnections(context, zone, co_ReflectorZone::kGain) < 0)
            return -1;
    } else if (dynamic_cast<co_AcceleratorZone*>(zone) != nullptr) {
        if (CollectChildConnections(context, zone, co_AcceleratorZone::kGain) < 0
            || CollectChildConnections(context, zone, co_AcceleratorZone::kAcceleration) < 0
            || CollectChildConnections(context, zone, co_AcceleratorZone::kAngle) < 0)
            return -1;
    }
    return 0;
}

int co_AbstractWorld::LinkCollectedInputs(DSPBuildContext& context)
{
    // A negative index means that no term was collected, so there is nothing to link and the call
    // succeeds.
    return firstTermIndex < 0 ? 0 : LinkStepInputs(context);
}

// A zone without inputs (a one-time teleport) has no first term; its record
// keeps a null pointer rather than one formed before the term array.
int co_AbstractWorld::ResolveLinks(DSPBuildContext& context)
{
    // Walks the lists as PrepareZones did, so the running pointer meets each zone's own record.
    ZoneRecord* record = state->zoneRecords.get();
    for (const std::vector<co_AbstractZone*>* list : {&conZones, &otZones, &periZones}) {
        for (co_AbstractZone* zone : *list) {
            const int first = zone->GetFirstTermIndex();
            record->inputTerms = first < 0 ? nullptr : context.Term(first);
            ++record;
        }
    }
    return 0;
}

// Frees the record with the arrays it owns; the lists and the sensor stay, so the world can be
// prepared again.
int co_AbstractWorld::ReleaseDSP()
{
    state.reset();
    return 0;
}

} // namespace MOTION_OBJECTS
