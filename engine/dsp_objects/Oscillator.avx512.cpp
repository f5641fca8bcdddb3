// The sine oscillators' group steps with the eight lanes' doubles of a pair
// of groups in one AVX-512 register and the sine inlined: two pairs side by
// side (OscillatorPairs.h). Built with AVX-512 F and VL and FMA
// (engine/CMakeLists.txt) and entered only where the processor has them
// (simd::kHasAvx512).

#include "OscillatorPairs.h"

namespace DSP_OBJECTS {

void Oscillator::SineGroupsAvx512(StepGroup* groups, int count, std::uint32_t clickEdges) noexcept
{
    oscillator_pairs::SineRun<2>(groups, count, clickEdges);
}

} // namespace DSP_OBJECTS
