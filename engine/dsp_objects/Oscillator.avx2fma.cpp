// The sine oscillators' group steps with their double-precision arithmetic
// four lanes to one AVX2 register and the sine inlined: four pairs of
// groups side by side (OscillatorPairs.h). Built with AVX2 and FMA
// (engine/CMakeLists.txt) and entered only where the processor has them
// (simd::kHasAvx2).

#include "OscillatorPairs.h"

namespace DSP_OBJECTS {
namespace {

using simd::High;
using simd::Join;
using simd::Low;

// Eight floats' double-precision steps, in two halves of four.
struct Avx2Lanes {
    [[gnu::always_inline]] static __m128 Width(__m128 pw) noexcept
    {
        return _mm256_cvtpd_ps(_mm256_sub_pd(
            _mm256_set1_pd(1.0), _mm256_mul_pd(_mm256_set1_pd(0.01), _mm256_cvtps_pd(pw))));
    }
    [[gnu::always_inline]] static __m256 Width(__m256 pw) noexcept
    {
        return Join(Width(Low(pw)), Width(High(pw)));
    }

    [[gnu::always_inline]] static __m256d Angle(__m128 phase) noexcept
    {
        return _mm256_mul_pd(_mm256_cvtps_pd(phase), _mm256_set1_pd(2.0 * Oscillator::kPi));
    }
    [[gnu::always_inline]] static __m256 Angle(__m256 phase) noexcept
    {
        return Join(_mm256_cvtpd_ps(Angle(Low(phase))), _mm256_cvtpd_ps(Angle(High(phase))));
    }

    [[gnu::always_inline]] static __m128 Squeezed(__m128 phase, __m128 w) noexcept
    {
        return _mm256_cvtpd_ps(_mm256_div_pd(Angle(phase), _mm256_cvtps_pd(w)));
    }
    [[gnu::always_inline]] static __m256 Squeezed(__m256 phase, __m256 w) noexcept
    {
        return Join(Squeezed(Low(phase), Low(w)), Squeezed(High(phase), High(w)));
    }

    template <int n>
    [[gnu::always_inline]] static void Sine8(const __m256* x, __m256* sine) noexcept
    {
        float_sine::wide::Sine8<n>(x, sine);
    }
};

} // namespace

void Oscillator::SineGroupsWide(StepGroup* groups, int count, std::uint32_t clickEdges) noexcept
{
    oscillator_pairs::SineRun<Avx2Lanes, 4>(groups, count, clickEdges);
}

} // namespace DSP_OBJECTS
