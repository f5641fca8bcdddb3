// libFuzzer target: any bytes as a WAV file. The reader must load it with a
// consistent table of finite samples or refuse it with a message, and never
// crash, hang, read out of bounds or allocate more than the input can back.

#include "host/core/WaveFileReader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (bool stereo : {false, true}) {
        MemoryByteSource file(data, size);
        WaveSource source;
        std::wstring error;
        if (ReadWaveSource(source, file, stereo, error)) {
            const bool consistent = error.empty() && source.samples != nullptr
                                    && source.channels == (stereo ? 2 : 1) && source.frames >= 0
                                    && static_cast<std::size_t>(source.frames) <= size
                                    && source.samplingRate > 0;
            if (!consistent)
                __builtin_trap();
            // Every sample is read, so the sanitizers see any bad write, and
            // is finite and normalised: at most 1 but for the rounding of a
            // peak whose square is subnormal (a factor of up to sqrt(1.5)).
            for (int i = 0; i < source.frames * source.channels; ++i)
                if (!(std::fabs(source.samples[i]) <= 1.25f))
                    __builtin_trap();
        } else if (error.empty() || source.samples != nullptr) {
            __builtin_trap();
        }
    }
    return 0;
}
