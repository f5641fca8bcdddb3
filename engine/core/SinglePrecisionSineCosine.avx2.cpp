// Built with AVX2 (engine/CMakeLists.txt) and entered only where the
// processor has it.

#include "SinglePrecisionSineCosineWide.h"

namespace float_sine {

void SineCosine4Wide(__m128 x, __m128& sine, __m128& cosine) noexcept
{
    wide::SineCosine4(x, sine, cosine);
}

} // namespace float_sine
