/*
 * Records the network a builder makes by placing its own functions in the engine client's function
 * table for as long as a recorder lives. Each of them passes the call on to the real engine first
 * and notes it only if the result is not negative, so the recording holds what the engine
 * accepted. Object numbers given out by the engine serve as indices into the recording, and class
 * and property numbers are turned into names on the way, which is how the queries find things.
 */
#include "NetworkRecorder.h"

#include <stdexcept>

namespace {

// The table takes plain functions without an object argument, so they reach their recorder through
// this pointer. It is set exactly while a recorder exists.
NetworkRecorder* active = nullptr;

} // namespace

// Zero both for no bases and for bases that cancel; look at bases itself to tell these apart.
float NetworkRecorder::Input::BaseSum() const
{
    float sum = 0.0f;
    for (const float b : bases)
        sum += b;
    return sum;
}

// Repeated patches from one source add up, and a missing connection gives 0.
float NetworkRecorder::Input::GainFrom(int source, const wchar_t* prop) const
{
    float sum = 0.0f;
    for (const Term& t : terms)
        if (t.source == source && t.sourceProp == prop)
            sum += t.gain;
    return sum;
}

NetworkRecorder::NetworkRecorder(dorve::DSPEngineClient& c) : client(c), real(c.api)
{
    // Throwing before the table is touched leaves the earlier recorder working.
    if (active != nullptr)
        throw std::logic_error("one NetworkRecorder at a time");
    active = this;
    client.api.MakeCalcObject = &MakeCalcObject;
    client.api.Patch = &Patch;
    client.api.PatchBase = &PatchBase;
    client.api.SetValueFloat = &SetValueFloat;
    client.api.SetValueInt = &SetValueInt;
    client.api.SetValueBulkFloat = &SetValueBulkFloat;
    client.api.AppendObject2Object = &AppendObject2Object;
}

NetworkRecorder::~NetworkRecorder()
{
    // Puts back the table copied at construction, so the client has to outlive the recorder.
    client.api = real;
    active = nullptr;
}

// Ascending object numbers, which lets callers pair up results by index.
std::vector<int> NetworkRecorder::OfClass(const wchar_t* key) const
{
    std::vector<int> found;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i].key == key)
            found.push_back(static_cast<int>(i));
    return found;
}

const NetworkRecorder::Input& NetworkRecorder::InputOf(int object, const wchar_t* prop) const
{
    // Shared empty input, so that a property never patched still yields a valid reference.
    static const Input kNone;
    const auto& inputs = (*this)[object].inputs;
    const auto found = inputs.find(prop);
    return found == inputs.end() ? kNone : found->second;
}

std::wstring NetworkRecorder::ClassKey(int classIndex) const
{
    wchar_t name[100] = {};
    int kind = 0;
    real.GetCalcClassInfo(classIndex, name, &kind);
    return name;
}

std::wstring NetworkRecorder::PropName(int object, int prop) const
{
    wchar_t name[100] = {};
    int type = 0, role = 0;
    // Keeps an object number outside the recording from indexing classOf.
    if (object < 0 || static_cast<std::size_t>(object) >= classOf.size())
        return L"?";
    real.GetPropInfo(classOf[static_cast<std::size_t>(object)], prop, name, &type, &role);
    return name;
}

int NetworkRecorder::MakeCalcObject(int classIndex)
{
    const int object = active->real.MakeCalcObject(classIndex);
    if (object >= 0) {
        // Object 5 needs six entries. This relies on rising numbers, since resizing to a lower one
        // would drop later entries.
        active->objects.resize(static_cast<std::size_t>(object) + 1);
        active->classOf.resize(static_cast<std::size_t>(object) + 1);
        active->objects[static_cast<std::size_t>(object)].key = active->ClassKey(classIndex);
        active->classOf[static_cast<std::size_t>(object)] = classIndex;
    }
    return object;
}

// Stored with the destination, one term per call, so patching twice leaves two terms.
int NetworkRecorder::Patch(int src, int srcProp, int dst, int dstProp, float gain)
{
    const int result = active->real.Patch(src, srcProp, dst, dstProp, gain);
    if (result >= 0)
        active->objects[static_cast<std::size_t>(dst)]
            .inputs[active->PropName(dst, dstProp)]
            .terms.push_back({src, active->PropName(src, srcProp), gain});
    return result;
}

int NetworkRecorder::PatchBase(int dst, int dstProp, float base)
{
    const int result = active->real.PatchBase(dst, dstProp, base);
    if (result >= 0)
        active->objects[static_cast<std::size_t>(dst)]
            .inputs[active->PropName(dst, dstProp)]
            .bases.push_back(base);
    return result;
}

// A later value replaces the earlier one, whereas patches and bases pile up.
int NetworkRecorder::SetValueFloat(int object, int prop, float value)
{
    const int result = active->real.SetValueFloat(object, prop, value);
    if (result >= 0)
        active->objects[static_cast<std::size_t>(object)].floats[active->PropName(object, prop)] =
            value;
    return result;
}

int NetworkRecorder::SetValueInt(int object, int prop, int value)
{
    const int result = active->real.SetValueInt(object, prop, value);
    if (result >= 0)
        active->objects[static_cast<std::size_t>(object)].ints[active->PropName(object, prop)] =
            value;
    return result;
}

int NetworkRecorder::SetValueBulkFloat(int object, int prop, const float* values, int count)
{
    const int result = active->real.SetValueBulkFloat(object, prop, values, count);
    // Copies the values, so the caller's array may go afterwards.
    if (result >= 0)
        active->objects[static_cast<std::size_t>(object)]
            .bulk[active->PropName(object, prop)]
            .assign(values, values + count);
    return result;
}

int NetworkRecorder::AppendObject2Object(int parent, int child)
{
    const int result = active->real.AppendObject2Object(parent, child);
    // Both directions are noted together, keeping the children lists and parent in step.
    if (result >= 0) {
        active->objects[static_cast<std::size_t>(parent)].children.push_back(child);
        active->objects[static_cast<std::size_t>(child)].parent = parent;
    }
    return result;
}
