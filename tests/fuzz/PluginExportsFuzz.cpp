// libFuzzer target: the plug-in's six exports and the engine's run calls in
// any order, with any effect numbers, sampling rates, tempi, loads, sound
// tables and mouse positions, as a host (a careless one included) may call
// them. The input is a script of calls (PluginCallScript.h). Whatever the
// order:
//   - the engine never reads or writes past the planes the host hands it
//     (two output planes, two input planes per live input: the sanitizers
//     see every buffer at its exact size);
//   - a block rendered from finite input is finite;
//   - a refused Prepare leaves no object in the engine;
//   - once initialised, the plug-in keeps its engine;
//   - LastError always gives a terminated text that fits the buffer, and
//     writes nothing into a buffer of no size.
// A broken rule stops the run with its reason on standard error.
//
// Every input starts from the state a host finds after start-up: the
// plug-in initialised, the engine empty and stopped. The libraries stay
// loaded for the whole campaign (an instrumented library must not be
// unloaded under the fuzzer).

#include "PluginCallScript.h"

#include "platform/DynamicLibrary.h"
#include "plugins/EffectInterface.h"
#include "plugins/EffectPluginBinding.h"
#include "tests/support/EngineLibrary.h"
#include "tests/support/LibraryBinding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace plugin_fuzz;

[[noreturn]] void Broken(const char* rule)
{
    std::fprintf(stderr, "plug-in fuzz: %s\n", rule);
    std::abort();
}

// The plug-in, and the engine with every export bound: the target makes
// the run calls a host makes itself and probes what the engine holds.
struct Libraries {
    explicit Libraries(const std::string& folder) : engine(folder + "DORVE.so")
    {
        OpenOrThrow(pluginLibrary, folder + "EFFECT/VARNO1.so");
    }

    EngineLibrary engine;
    platform::DynamicLibrary pluginLibrary;
    effect_plugin::Entries plugin;
    int sendClass = -1;
};

Libraries* libs = nullptr;

// The script's bytes, read front to back; past the end every read is 0.
class Script {
public:
    Script(const std::uint8_t* data, std::size_t size) : data(data), size(size) { }
    bool More() const { return at < size; }
    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
    template <typename T>
    T Raw()
    {
        T value{};
        std::uint8_t bytes[sizeof(T)] = {};
        for (std::uint8_t& b : bytes)
            b = Byte();
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
    // One of `choices`, or (the byte past them) any value of the type.
    template <typename T, std::size_t N>
    T Pick(const std::array<T, N>& choices)
    {
        const std::size_t b = Byte() % (N + 1);
        return b < N ? choices[b] : Raw<T>();
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

constexpr long kMaxFramesPerInput = 48000;
// A host reads a file of any length; the script's tables stay below this,
// so that the fuzzer's memory limit is left to the engine.
constexpr int kMaxTableFrames = 1 << 20;

// A sound table as the host makes one: planar, as many planes as the
// effect's flags ask for, peak-normalised.
std::vector<float> MakeTable(std::uint8_t shape, int frames, int planes)
{
    if (frames <= 0)
        return std::vector<float>(1, 0.0f); // any pointer: the size says none
    std::vector<float> table(static_cast<std::size_t>(frames) * static_cast<std::size_t>(planes));
    if (shape == kSilentTable)
        return table;
    const double step = 2.0 * std::numbers::pi * (shape % 16 + 1) / 64.0;
    std::uint32_t noise = shape * 2654435761u + 1;
    float peak = 0.0f;
    for (std::size_t i = 0; i < table.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        table[i] = shape < kNoiseTable ? static_cast<float>(std::cos(step * static_cast<double>(i)))
                                       : static_cast<float>(noise) / 2147483648.0f - 1.0f;
        peak = std::max(peak, std::fabs(table[i]));
    }
    // A silent file keeps scale 1, as the host reads it.
    if (peak > 0.0f)
        for (float& x : table)
            x /= peak;
    return table;
}

class Session {
public:
    explicit Session(Libraries& l) : lib(l), plugin(l.plugin), engine(l.engine.Api()) { }

    void Run(Script& script)
    {
        while (script.More() && renderedFrames < kMaxFramesPerInput) {
            switch (static_cast<Op>(script.Byte() % kOpCount)) {
            case kPluginInitialize:
                if (plugin.Initialize() == 0)
                    initialised = true;
                break;
            case kGetEffectCount:
                if (plugin.GetEffectCount() != 20)
                    Broken("GetEffectCount is not 20");
                break;
            case kGetEffectInfo:
                GetEffectInfo(script);
                break;
            case kPrepare:
                Prepare(script);
                break;
            case kStop:
                plugin.Stop();
                break;
            case kLastError:
                LastError(script);
                break;
            case kMouseMove:
                engine.SetMousePos(script.Pick(kCoordinates), script.Pick(kCoordinates));
                break;
            case kButtonDown:
                engine.SetButtonDown(script.Pick(kButtons));
                break;
            case kButtonUp:
                engine.SetButtonUp(script.Pick(kButtons));
                break;
            case kRender:
                Render(script);
                break;
            case kHostRunStart:
                engine.Initialize();
                break;
            case kHostRunEnd:
                engine.StopDSP();
                engine.ClearCalcObjects();
                break;
            case kOpCount:
                break;
            }
        }
    }

private:
    static int EffectIndex(Script& script)
    {
        const std::uint8_t b = script.Byte();
        return b < 0xF0 ? b % 22 - 1 : script.Raw<int>();
    }

    void GetEffectInfo(Script& script)
    {
        const int index = EffectIndex(script);
        auto info = std::make_unique<EffectInfo>();
        std::memset(info.get(), 0x5A, sizeof(EffectInfo));
        if (plugin.GetEffectInfo(static_cast<unsigned>(index), info.get()) == 0
            && (index < 0 || index > 19 || wcsnlen(info->name, 32) == 32))
            Broken("GetEffectInfo gave a row outside the table or an unterminated name");
    }

    void Prepare(Script& script)
    {
        const int index = EffectIndex(script);
        EffectInfo info{};
        const bool known = plugin.GetEffectInfo(static_cast<unsigned>(index), &info) == 0;
        EffectParams params{};
        params.samplingRate = script.Pick(kRates);
        params.tempo = script.Pick(kTempi);
        params.processingLoad = script.Byte() % 5 - 1;
        params.noSecondLiveInput = script.Byte() & 1;
        std::vector<float> tables[2];
        const std::uint32_t flags[2] = {info.input1Flags, info.input2Flags};
        for (int s = 0; s < 2; ++s) {
            if ((script.Byte() & 1) == 0)
                continue; // no table: a live source where the flags allow one
            const int frames = script.Pick(kTableFrames) % kMaxTableFrames;
            const int rate = script.Pick(kTableRates);
            const int planes = known && (flags[s] & kSourceStereoFile) != 0 ? 2 : 1;
            tables[s] = MakeTable(script.Byte(), frames, planes);
            (s == 0 ? params.table1 : params.table2) = tables[s].data();
            (s == 0 ? params.table1Frames : params.table2Frames) = frames;
            (s == 0 ? params.table1Rate : params.table2Rate) = rate;
        }
        if (plugin.Prepare(index, &params) == 0) {
            // Two input planes for each live input the host opens.
            const bool live1 = flags[0] != 0 && params.table1 == nullptr;
            const bool live2 = flags[1] != 0 && params.table2 == nullptr
                               && params.noSecondLiveInput == 0;
            inputPlanes = 2 * (live1 ? 1 : 0) + 2 * (live2 ? 1 : 0);
            return;
        }
        if (initialised && ErrorText() == L"DORVEがロードされていません")
            Broken("the plug-in lost its engine");
        // Nothing of the refused network may stay behind. The probe object
        // is refused while a network runs, and cleared again otherwise.
        const int probe = engine.MakeCalcObject(lib.sendClass);
        if (probe > 0)
            Broken("a refused Prepare left objects in the engine");
        if (probe == 0)
            engine.ClearCalcObjects();
    }

    std::wstring ErrorText()
    {
        wchar_t text[256] = {};
        plugin.LastError(text, 255);
        return text;
    }

    void LastError(Script& script)
    {
        const int size = script.Byte() % 130;
        auto buffer = std::make_unique<wchar_t[]>(static_cast<std::size_t>(std::max(size, 1)));
        std::wmemset(buffer.get(), L'#', static_cast<std::size_t>(std::max(size, 1)));
        plugin.LastError(buffer.get(), size);
        if (size <= 0) {
            if (buffer[0] != L'#')
                Broken("LastError wrote into a buffer of no size");
            return;
        }
        const std::size_t length = wcsnlen(buffer.get(), static_cast<std::size_t>(size));
        if (length == static_cast<std::size_t>(size) || length > 99)
            Broken("LastError gave an unterminated or overlong text");
    }

    void Render(Script& script)
    {
        const int frames = script.Pick(kFrames);
        if (frames < 0 || frames > 4096)
            return; // a host's blocks are never larger
        const int blocks = script.Byte() % 8 + 1;
        const std::size_t n = static_cast<std::size_t>(frames);
        // Exactly the host's planes; a non-null pointer even for none.
        auto input = std::make_unique<float[]>(
            std::max<std::size_t>(static_cast<std::size_t>(inputPlanes) * n, 1));
        auto output = std::make_unique<float[]>(std::max<std::size_t>(2 * n, 1));
        for (int b = 0; b < blocks; ++b) {
            for (int p = 0; p < inputPlanes; ++p)
                for (std::size_t i = 0; i < n; ++i)
                    input[static_cast<std::size_t>(p) * n + i] = static_cast<float>(
                        0.5
                        * std::sin(0.0625
                                   * static_cast<double>(renderedFrames + static_cast<long>(i))));
            if (engine.DoSample(input.get(), output.get(), frames) != 0)
                return;
            for (std::size_t i = 0; i < 2 * n; ++i)
                if (!std::isfinite(output[i]))
                    Broken("a block of finite input rendered a sample that is not finite");
            renderedFrames += frames;
        }
    }

    Libraries& lib;
    effect_plugin::Entries& plugin;
    const EngineApi& engine;
    bool initialised = true; // every input starts initialised
    int inputPlanes = 0;
    long renderedFrames = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    try {
        libs = new Libraries(platform::ProgramFolder());
    } catch (const std::runtime_error& error) {
        // The engine or the plug-in is not beside the fuzzer, or the engine
        // lacks an export.
        Broken(error.what());
    }
    const EngineApi& e = libs->engine.Api();
    if (effect_plugin::BindEntries(libs->pluginLibrary, libs->plugin) != nullptr)
        Broken("the plug-in lacks an export");
    if (e.Initialize() != 0 || e.GetClassIndexByName(L"AUDIO_SEND", &libs->sendClass) != 0)
        Broken("the engine does not start");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Libraries& l = *libs;
    // The state after a host's start-up.
    l.engine->StopDSP();
    l.engine->ClearCalcObjects();
    if (l.plugin.Initialize() != 0)
        Broken("the plug-in does not initialise between inputs");
    Script script(data, size);
    Session session(l);
    session.Run(script);
    return 0;
}
