// Built with AVX2 (engine/CMakeLists.txt) and entered only where the
// processor has it. It calls nothing inline from the headers but the
// templates, which no other file instantiates on four-lane doubles, and the
// always-inlined helpers. So no AVX2 copy of a function shared with the
// other files can stand in for theirs.

#include "SinglePrecisionSineWide.h"

namespace float_sine {

__m128 Sine4Wide(__m128 x) noexcept
{
    return wide::Sine4(x);
}

} // namespace float_sine
