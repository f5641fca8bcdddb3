#include "Network.h"

#include <gtest/gtest.h>

Network::Network(const EngineLibrary& e, int samplingRate) : engine(e)
{
    Api().StopDSP();
    EXPECT_EQ(Api().Initialize(), 0);
    EXPECT_EQ(Api().SetSamplingRate(samplingRate), 0);
}

Network::~Network()
{
    Api().StopDSP();
    Api().ClearCalcObjects();
}

int Network::Make(const wchar_t* classKey)
{
    int classIndex = -1;
    EXPECT_EQ(Api().GetClassIndexByName(classKey, &classIndex), 0) << "no class " << classKey;
    const int object = Api().MakeCalcObject(classIndex);
    EXPECT_GE(object, 0) << LastErrorText();
    classOf[object] = classKey;
    return object;
}

int Network::Prop(int object, const wchar_t* propName) const
{
    int prop = -1;
    const auto found = classOf.find(object);
    EXPECT_NE(found, classOf.end()) << "object " << object << " not made here";
    if (found == classOf.end())
        return -1;
    EXPECT_EQ(Api().GetPropIndexByName(found->second.c_str(), propName, &prop), 0)
        << "no property " << propName << " on " << found->second;
    return prop;
}

void Network::Set(int object, const wchar_t* prop, float value)
{
    EXPECT_EQ(Api().SetValueFloat(object, Prop(object, prop), value), 0) << LastErrorText();
}

void Network::SetInt(int object, const wchar_t* prop, int value)
{
    EXPECT_EQ(Api().SetValueInt(object, Prop(object, prop), value), 0) << LastErrorText();
}

void Network::SetBulk(int object, const wchar_t* prop, const std::vector<float>& values)
{
    EXPECT_EQ(Api().SetValueBulkFloat(object, Prop(object, prop), values.data(),
                                      static_cast<int>(values.size())),
              0)
        << LastErrorText();
}

void Network::Patch(int src, const wchar_t* srcProp, int dst, const wchar_t* dstProp, float gain)
{
    EXPECT_EQ(Api().Patch(src, Prop(src, srcProp), dst, Prop(dst, dstProp), gain), 0)
        << LastErrorText();
}

void Network::Base(int dst, const wchar_t* prop, float base)
{
    EXPECT_EQ(Api().PatchBase(dst, Prop(dst, prop), base), 0) << LastErrorText();
}

void Network::Append(int parent, int child)
{
    EXPECT_EQ(Api().AppendObject2Object(parent, child), 0) << LastErrorText();
}

int Network::Prepare()
{
    return Api().PrepareDSP();
}

std::vector<float> Network::Run(int frames, int outputPlanes, const std::vector<float>& input,
                                float fill)
{
    std::vector<float> in = input;
    if (in.empty())
        in.assign(static_cast<std::size_t>(frames), 0.0f);
    std::vector<float> out(static_cast<std::size_t>(frames) * static_cast<std::size_t>(outputPlanes > 0 ? outputPlanes : 1), fill);
    EXPECT_EQ(Api().DoSample(in.data(), out.data(), frames), 0);
    out.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(outputPlanes));
    return out;
}
