#pragma once
// A small network builder over the engine's exports for tests: objects by
// class key, properties by name, every call expected to succeed unless a
// test asks for the raw result.

#include "EngineLibrary.h"

#include <map>
#include <string>
#include <vector>

// What a failed call reports: a test failure in the test programs, an abort
// in the benchmarks.
void ReportNetworkFailure(const std::wstring& text);

class Network {
public:
    // Initialises the engine (clearing any earlier network) and sets the rate.
    explicit Network(const EngineLibrary& engine = SharedEngine(), int samplingRate = 48000);
    // Stops any prepared network so the next test starts clean.
    ~Network();

    const EngineApi& Api() const { return engine.Api(); }
    std::wstring LastErrorText() const { return engine.LastErrorText(); }

    int Make(const wchar_t* classKey);
    // An OSCILLATOR giving a sine of `pitchHz`, its ports otherwise free.
    int MakeSine(float pitchHz);
    int Prop(int object, const wchar_t* propName) const;
    void Set(int object, const wchar_t* prop, float value);
    void SetInt(int object, const wchar_t* prop, int value);
    void SetBulk(int object, const wchar_t* prop, const std::vector<float>& values);
    void Patch(int src, const wchar_t* srcProp, int dst, const wchar_t* dstProp, float gain = 1.0f);
    void Base(int dst, const wchar_t* prop, float base);
    void Append(int parent, int child);
    // PrepareDSP; returns its result so that tests of refusals can check it.
    int Prepare();
    // Runs one block of `frames` samples; `input` holds the input planes
    // and the result has `outputPlanes` planes, pre-filled with `fill`.
    std::vector<float> Run(int frames, int outputPlanes, const std::vector<float>& input = {},
                           float fill = 0.0f);

private:
    const EngineLibrary& engine;
    std::map<int, std::wstring> classOf;
};
