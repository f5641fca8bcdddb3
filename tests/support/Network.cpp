/*
 * Wraps the engine's calls so that a test can name classes and properties as text. Make creates an
 * object and notes its class, which Prop needs later to turn a property name into the index that
 * the setters and patch calls pass on. Failures go through Check to ReportNetworkFailure. The
 * engine is held by reference, so it must outlive the Network.
 */
#include "Network.h"

#include <sstream>

namespace {

// The parts are joined only on failure, but callers evaluate them each time, so an argument such
// as LastErrorText() costs a call even on success.
template <typename... Parts>
void Check(bool ok, const Parts&... parts)
{
    if (ok)
        return;
    std::wostringstream text;
    (text << ... << parts);
    ReportNetworkFailure(text.str());
}

} // namespace

Network::Network(const EngineLibrary& e, int samplingRate) : engine(e)
{
    // A network that an earlier user left prepared is stopped before the engine is initialised
    // again.
    Api().StopDSP();
    Check(Api().Initialize() == 0, L"Initialize failed");
    Check(Api().SetSamplingRate(samplingRate) == 0, L"SetSamplingRate failed");
}

Network::~Network()
{
    Api().StopDSP();
    Api().ClearCalcObjects();
}

int Network::Make(const wchar_t* classKey)
{
    int classIndex = -1;
    Check(Api().GetClassIndexByName(classKey, &classIndex) == 0, L"no class ", classKey);
    const int object = Api().MakeCalcObject(classIndex);
    Check(object >= 0, L"MakeCalcObject ", classKey, L": ", LastErrorText());
    classOf[object] = classKey;
    return object;
}

int Network::MakeSine(float pitchHz)
{
    const int osc = Make(L"OSCILLATOR");
    SetInt(osc, L"WAVEFORM", 2);
    Base(osc, L"PITCH", pitchHz);
    Base(osc, L"PW", 0.0f);
    return osc;
}

int Network::Prop(int object, const wchar_t* propName) const
{
    // Property indexes are looked up by class, so an object missing from classOf, such as one made
    // directly through Api(), cannot be searched and gives -1.
    const auto found = classOf.find(object);
    if (found == classOf.end()) {
        Check(false, L"object ", object, L" was not made here");
        return -1;
    }
    int prop = -1;
    Check(Api().GetPropIndexByName(found->second.c_str(), propName, &prop) == 0, L"no property ",
          propName, L" on ", found->second);
    return prop;
}

void Network::Set(int object, const wchar_t* prop, float value)
{
    Check(Api().SetValueFloat(object, Prop(object, prop), value) == 0, L"SetValueFloat ", prop,
          L": ", LastErrorText());
}

void Network::SetInt(int object, const wchar_t* prop, int value)
{
    Check(Api().SetValueInt(object, Prop(object, prop), value) == 0, L"SetValueInt ", prop, L": ",
          LastErrorText());
}

void Network::SetBulk(int object, const wchar_t* prop, const std::vector<float>& values)
{
    Check(Api().SetValueBulkFloat(object, Prop(object, prop), values.data(),
                                  static_cast<int>(values.size()))
              == 0,
          L"SetValueBulkFloat ", prop, L": ", LastErrorText());
}

void Network::Patch(int src, const wchar_t* srcProp, int dst, const wchar_t* dstProp, float gain)
{
    Check(Api().Patch(src, Prop(src, srcProp), dst, Prop(dst, dstProp), gain) == 0, L"Patch ",
          srcProp, L" to ", dstProp, L": ", LastErrorText());
}

void Network::Base(int dst, const wchar_t* prop, float base)
{
    Check(Api().PatchBase(dst, Prop(dst, prop), base) == 0, L"PatchBase ", prop, L": ",
          LastErrorText());
}

void Network::Append(int parent, int child)
{
    Check(Api().AppendObject2Object(parent, child) == 0, L"AppendObject2Object: ", LastErrorText());
}

int Network::Prepare()
{
    return Api().PrepareDSP();
}

std::vector<float> Network::Run(int frames, int outputPlanes, const std::vector<float>& input,
                                float fill)
{
    const std::size_t n = static_cast<std::size_t>(frames);
    // No input means one plane of silence, so that DoSample has `frames` values to read.
    std::vector<float> in = input.empty() ? std::vector<float>(n, 0.0f) : input;
    // With outputPlanes 0 the buffer still holds one plane: 64 frames give DoSample 64 floats, and
    // the resize below makes the result empty. With 2 planes it holds 128 and the resize changes
    // nothing.
    std::vector<float> out(n * static_cast<std::size_t>(outputPlanes > 0 ? outputPlanes : 1), fill);
    Check(Api().DoSample(in.data(), out.data(), frames) == 0, L"DoSample failed");
    out.resize(n * static_cast<std::size_t>(outputPlanes));
    return out;
}
