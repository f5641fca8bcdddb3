// Built with AVX-512 F and VL and FMA (engine/CMakeLists.txt) and entered
// only where the processor has them. It calls nothing inline from the
// headers but the templates, which no other file instantiates on
// eight-lane doubles, and the always-inlined helpers.

#include "SinglePrecisionSineAvx512.h"

namespace float_sine {

void Sine8Avx512(const float* x, float* y) noexcept
{
    const __m256 v = _mm256_loadu_ps(x);
    __m256 sine;
    avx512::Sine8<1>(&v, &sine);
    _mm256_storeu_ps(y, sine);
}

} // namespace float_sine
