// Writes the seed corpus of the plug-in's fuzz target into a folder: a play
// run of every effect as the host makes one, and the call orders that a
// careless host may use (a Prepare after a refused one, Initialize during a
// run, a run at another rate with the mouse off the picture), for the
// fuzzer to start its mutations from.

#include "PluginCallScript.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace plugin_fuzz;

class ScriptWriter {
public:
    ScriptWriter& Call(Op op)
    {
        bytes.push_back(op);
        return *this;
    }
    ScriptWriter& Byte(int b)
    {
        bytes.push_back(static_cast<std::uint8_t>(b));
        return *this;
    }
    // Every effect the script names is 0 to 20 (b % 22 - 1).
    ScriptWriter& Effect(int effect) { return Byte(effect + 1); }
    template <typename T, std::size_t N>
    ScriptWriter& Pick(const std::array<T, N>& choices, T value)
    {
        const auto at = std::find(choices.begin(), choices.end(), value);
        if (at == choices.end()) {
            std::fprintf(stderr, "a seed value is missing from the script's lists\n");
            std::exit(1);
        }
        return Byte(static_cast<int>(at - choices.begin()));
    }

    // A live source (no table) or a table of `frames` at 44100 Hz.
    ScriptWriter& Source(bool table, int frames = 4410, std::uint8_t shape = 0)
    {
        Byte(table ? 1 : 0);
        if (table) {
            Pick(kTableFrames, frames);
            Pick(kTableRates, 44100);
            Byte(shape);
        }
        return *this;
    }

    ScriptWriter& Prepare(int effect, int rate, bool table1, bool table2, int load = 0)
    {
        Call(kPrepare).Effect(effect).Pick(kRates, rate).Pick(kTempi, 120.0f);
        Byte(load + 1).Byte(1); // noSecondLiveInput 1: one live input, shared
        return Source(table1).Source(table2, 4410, kNoiseTable);
    }
    ScriptWriter& Mouse(float x, float y)
    {
        return Call(kMouseMove).Pick(kCoordinates, x).Pick(kCoordinates, y);
    }
    ScriptWriter& Render(int blocks) { return Call(kRender).Pick(kFrames, 256).Byte(blocks - 1); }

    bool Write(const std::string& path) const
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    }

private:
    std::vector<std::uint8_t> bytes;
};

// The sources each effect must have as a table: the evolutionary theremin's
// source 1 and the resonating boxes' source 2; every other source is live.
bool NeedsTable1(int effect)
{
    return effect == 11;
}

bool NeedsTable2(int effect)
{
    return effect == 9 || effect == 10;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::vector<std::pair<std::string, ScriptWriter>> seeds;
    for (int effect = 0; effect < 20; ++effect) {
        ScriptWriter run;
        run.Prepare(effect, 48000, NeedsTable1(effect), NeedsTable2(effect))
            .Mouse(0.25f, 0.75f)
            .Render(2)
            .Call(kButtonDown)
            .Byte(0)
            .Render(2)
            .Call(kButtonUp)
            .Byte(0)
            .Mouse(1.5f, -0.26f)
            .Render(4)
            .Call(kStop);
        seeds.emplace_back("run-" + std::to_string(effect), run);
    }
    ScriptWriter afterRefusal;
    afterRefusal.Prepare(11, 8000, true, false).Prepare(12, 48000, false, false).Render(2);
    seeds.emplace_back("prepare-after-refusal", afterRefusal);
    ScriptWriter initializeDuringRun;
    initializeDuringRun.Prepare(8, 48000, false, false)
        .Call(kPluginInitialize)
        .Render(1)
        .Call(kStop)
        .Prepare(8, 48000, false, false)
        .Render(1);
    seeds.emplace_back("initialize-during-run", initializeDuringRun);
    ScriptWriter lowRate;
    lowRate.Prepare(19, 22050, false, false).Mouse(0.5f, 0.5f).Render(8);
    seeds.emplace_back("low-rate", lowRate);

    for (const auto& [name, script] : seeds) {
        const std::string path = std::string(argv[1]) + "/" + name;
        if (!script.Write(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("%zu seed files\n", seeds.size());
    return 0;
}
