#include "ForkingVoices.h"

#include <cmath>
#include <vector>

namespace {

// Above the engine's threshold of 384 windowed-sinc reads per sample,
// with room for that threshold to move.
constexpr int kVoices = 512;

} // namespace

void AddForkingVoices(Network& net, int object, const wchar_t* prop)
{
    std::vector<float> table(1000);
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<float>(std::sin(0.0062831853 * static_cast<double>(i)));
    const int bank = net.Make(L"WAVETABLE_OSC");
    net.SetBulk(bank, L"TABLE", table);
    net.Set(bank, L"BASE_PITCH", 48.0f);
    net.SetInt(bank, L"ACCURACY", 1); // windowed-sinc reads
    for (int v = 0; v < kVoices; ++v) {
        const int voice = net.Make(L"WT_OSC_OUT");
        net.Base(voice, L"PITCH", 100.0f + static_cast<float>(v));
        net.SetInt(voice, L"TYPE", 0);
        net.SetInt(voice, L"TRIGGER", 0);
        net.Append(bank, voice);
        net.Patch(voice, L"OUTPUT", object, prop, 1.0f / kVoices);
    }
}
