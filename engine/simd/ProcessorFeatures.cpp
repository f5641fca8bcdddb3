#include "ProcessorFeatures.h"

namespace simd {

bool HasAvx2() noexcept
{
    // The engine's own initialisers may run before the runtime has read the
    // processor's features.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
}

// AVX-512 F and VL; and VBMI2, which the processors that lower the core's
// clock for 512-bit arithmetic (Skylake to Cooper Lake), slowing all the
// rest of the engine too, lack, and those since (Ice Lake, Zen 4 and
// later) have.
bool HasAvx512() noexcept
{
    return HasAvx2() && __builtin_cpu_supports("avx512f") != 0
           && __builtin_cpu_supports("avx512vl") != 0 && __builtin_cpu_supports("avx512vbmi2") != 0;
}

const bool kHasAvx2 = HasAvx2();
const bool kHasAvx512 = HasAvx512();

} // namespace simd
