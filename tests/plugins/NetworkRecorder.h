#pragma once
// A counting wrapper around an engine client: while it lives, every
// building call the client's table makes is forwarded to the engine and
// recorded as a model of the network (objects by class key, values,
// children, and each input's terms and constants by property name), so a
// test can read back what a builder asked of the engine.

#include "client/DSPEngineClient.h"

#include <map>
#include <string>
#include <vector>

class NetworkRecorder {
public:
    struct Term {
        int source;
        std::wstring sourceProp;
        float gain;
    };
    struct Input {
        std::vector<Term> terms;
        std::vector<float> bases;
        float BaseSum() const;
        // The summed gains of the terms from `source`.`prop`.
        float GainFrom(int source, const wchar_t* prop) const;
    };
    struct Object {
        std::wstring key;
        std::map<std::wstring, float> floats;
        std::map<std::wstring, int> ints;
        std::map<std::wstring, std::vector<float>> bulk;
        std::vector<int> children; // in the order appended
        int parent = -1;
        std::map<std::wstring, Input> inputs;
    };

    // Installs itself into `client`'s table; one recorder at a time.
    explicit NetworkRecorder(dorve::DSPEngineClient& client);
    ~NetworkRecorder();
    NetworkRecorder(const NetworkRecorder&) = delete;
    NetworkRecorder& operator=(const NetworkRecorder&) = delete;

    const std::vector<Object>& Objects() const { return objects; }
    const Object& operator[](int object) const
    {
        return objects.at(static_cast<std::size_t>(object));
    }
    // Objects of class `key`, in creation order.
    std::vector<int> OfClass(const wchar_t* key) const;
    int Count(const wchar_t* key) const { return static_cast<int>(OfClass(key).size()); }
    // The input `prop` of `object` (empty when nothing was connected).
    const Input& InputOf(int object, const wchar_t* prop) const;

private:
    static int MakeCalcObject(int classIndex);
    static int Patch(int src, int srcProp, int dst, int dstProp, float gain);
    static int PatchBase(int dst, int dstProp, float base);
    static int SetValueFloat(int object, int prop, float value);
    static int SetValueInt(int object, int prop, int value);
    static int SetValueBulkFloat(int object, int prop, const float* values, int count);
    static int AppendObject2Object(int parent, int child);

    std::wstring ClassKey(int classIndex) const;
    std::wstring PropName(int object, int prop) const;

    dorve::DSPEngineClient& client;
    dorve::EngineApi real;
    std::vector<Object> objects;
    std::vector<int> classOf;
};
