// The sine oscillators' group steps with the eight lanes' doubles of a pair
// of groups in one AVX-512 register and the sine inlined: two pairs side by
// side (OscillatorPairs.h). Built with AVX-512 F and VL and FMA
// (engine/CMakeLists.txt) and entered only where the processor has them
// (simd::kHasAvx512).

#include "OscillatorPairs.h"
#include "engine/core/SinglePrecisionSineAvx512.h"

namespace DSP_OBJECTS {
namespace {

using simd::Narrow;
using simd::Widen;

struct Avx512Lanes {
    [[gnu::always_inline]] static __m256 Width(__m256 pw) noexcept
    {
        return Narrow(
            _mm512_sub_pd(_mm512_set1_pd(1.0), _mm512_mul_pd(_mm512_set1_pd(0.01), Widen(pw))));
    }

    [[gnu::always_inline]] static __m512d AngleDoubles(__m256 phase) noexcept
    {
        return _mm512_mul_pd(Widen(phase), _mm512_set1_pd(2.0 * Oscillator::kPi));
    }
    [[gnu::always_inline]] static __m256 Angle(__m256 phase) noexcept
    {
        return Narrow(AngleDoubles(phase));
    }

    [[gnu::always_inline]] static __m256 Squeezed(__m256 phase, __m256 w) noexcept
    {
        return Narrow(_mm512_div_pd(AngleDoubles(phase), Widen(w)));
    }

    template <int n>
    [[gnu::always_inline]] static void Sine8(const __m256* x, __m256* sine) noexcept
    {
        float_sine::avx512::Sine8<n>(x, sine);
    }
};

} // namespace

void Oscillator::SineGroupsAvx512(StepGroup* groups, int count, std::uint32_t clickEdges) noexcept
{
    oscillator_pairs::SineRun<Avx512Lanes, 2>(groups, count, clickEdges);
}

} // namespace DSP_OBJECTS
