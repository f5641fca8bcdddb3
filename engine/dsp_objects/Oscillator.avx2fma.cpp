// The sine oscillators' group steps with their double-precision arithmetic
// four lanes to one AVX2 register and the sine inlined: four pairs of
// groups side by side (OscillatorPairs.h). Built with AVX2 and FMA
// (engine/CMakeLists.txt) and entered only where the processor has them
// (simd::kHasAvx2).

#include "OscillatorPairs.h"

namespace DSP_OBJECTS {

void Oscillator::SineGroupsWide(StepGroup* groups, int count, std::uint32_t clickEdges) noexcept
{
    oscillator_pairs::SineRun<4>(groups, count, clickEdges);
}

} // namespace DSP_OBJECTS
