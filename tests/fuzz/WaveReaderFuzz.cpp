// libFuzzer target: any bytes as a WAV file. The reader must load it with a
// consistent table or refuse it with a message, and never crash, hang,
// read out of bounds or allocate more than the input can back.

#include "host/WaveFileReader.h"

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
            // Every sample is read, so the sanitizers see any bad write.
            volatile float sum = 0.0f;
            for (int i = 0; i < source.frames * source.channels; ++i)
                sum = sum + source.samples[i];
        } else if (error.empty() || source.samples != nullptr) {
            __builtin_trap();
        }
    }
    return 0;
}
