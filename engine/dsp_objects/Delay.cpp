#include "Delay.h"
#include "DelayTapLanes.h"

#include "engine/core/AlignedFloats.h"
#include "engine/core/SinglePrecisionSine.h"
#include "engine/core/StepGroups.h"
#include "engine/simd/Lanes128.h"
#include "engine/simd/ProcessorFeatures.h"

#include <emmintrin.h>

#include <new>

namespace DSP_OBJECTS {

namespace {

// Truncation toward zero through the SSE conversion, whose result for a NaN
// or an out-of-range value is INT_MIN rather than undefined behaviour.
[[gnu::always_inline]] inline int Truncate(float v) noexcept
{
    return _mm_cvttss_si32(_mm_set_ss(v));
}

// The position j of the line taken modulo its length; j may lie anywhere
// in the int range.
[[gnu::always_inline]] inline int Wrap(int j, int length) noexcept
{
    const int r = j % length;
    return r < 0 ? r + length : r;
}

// The values at positions i and i + 1 of d's line `l` of length n, either
// of which may lie outside the line and its guard values: those are taken
// modulo the length.
[[gnu::always_inline]] inline void ReadPair(const Delay& d, const float* l, int n, int i,
                                            float& early, float& late) noexcept
{
    if (i >= 0 && i + 1 < d.readEnd) {
        early = l[i];
        late = l[i + 1];
    } else {
        early = l[Wrap(i, n)];
        late = l[Wrap(i + 1, n)];
    }
}

[[gnu::always_inline]] inline float ClampTimeMs(float timeMs, float maxTimeMs) noexcept
{
    if (!(timeMs >= 0.1f))
        timeMs = 0.1f;
    return timeMs > maxTimeMs ? maxTimeMs : timeMs;
}

[[gnu::always_inline]] inline float ClampFeedbackPercent(float percent) noexcept
{
    if (!(percent >= -99.9f))
        percent = -99.9f;
    return percent > 99.9f ? 99.9f : percent;
}

// The feedback of an interpolating tap: the product is single precision,
// the scaling and the sum double. A tap without feedback adds nothing, not
// even the NaN that 0 times a bad sample would make, which would otherwise
// circulate in the line for good.
[[gnu::always_inline]] inline float AddFeedback(float s, float output, float percent) noexcept
{
    if (percent == 0.0f)
        return s;
    const float product = output * percent;
    return static_cast<float>(static_cast<double>(s) + static_cast<double>(product) * 0.01);
}

// The kernel's weights for the positions j0 to j0 + 23 around the read
// position, four at a time: |(j - pos) x scale| read from the table with
// linear interpolation between its entries, 0 from the table's end on.
[[gnu::always_inline]] inline void SincWeights(const LookupTable& sinc, int j0, float pos,
                                               float* weights) noexcept
{
    const __m128 scale = _mm_set1_ps(sinc.scale);
    const __m128 position = _mm_set1_ps(pos);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128i end = _mm_set1_epi32(sinc.n);
    const float* const table = sinc.data;
    for (int p = 0; p < Delay::kSincPoints; p += 4) {
        const __m128 j = _mm_cvtepi32_ps(
            _mm_add_epi32(_mm_set1_epi32(j0 + p), _mm_setr_epi32(0, 1, 2, 3)));
        const __m128 u = _mm_and_ps(_mm_mul_ps(_mm_sub_ps(j, position), scale), absMask);
        // A NaN or an out-of-range u converts to INT_MIN, which is outside
        // the table as well.
        const __m128i m = _mm_cvttps_epi32(u);
        const __m128i inTable = _mm_and_si128(_mm_cmpgt_epi32(m, _mm_set1_epi32(-1)),
                                              _mm_cmplt_epi32(m, end));
        alignas(16) int index[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_and_si128(m, inTable));
        const __m128 frac = _mm_sub_ps(u, _mm_cvtepi32_ps(m));
        const __m128 lower = _mm_setr_ps(table[index[0]], table[index[1]], table[index[2]],
                                         table[index[3]]);
        const __m128 upper = _mm_setr_ps(table[index[0] + 1], table[index[1] + 1],
                                         table[index[2] + 1], table[index[3] + 1]);
        const __m128 w = _mm_add_ps(_mm_mul_ps(lower, _mm_sub_ps(_mm_set1_ps(1.0f), frac)),
                                    _mm_mul_ps(upper, frac));
        _mm_store_ps(weights + p, _mm_and_ps(w, _mm_castsi128_ps(inTable)));
    }
}

// Passes over one port's terms.
void SkipPort(const PortTerm*& t) noexcept
{
    while (t->source != nullptr)
        ++t;
    ++t;
}

// s plus the feedback of linear tap k, whose two ports start at `port`;
// the line `l` of length n is read before the value at writeNext - 1 is
// written.
[[gnu::always_inline]] inline float LinearTap(const Delay& d, const float* l, int n,
                                              float writeNext, int k, const PortTerm*& port,
                                              float s) noexcept
{
    const float t = ClampTimeMs(EvaluatePort(port), d.maxTime);
    const float f = ClampFeedbackPercent(EvaluatePort(port));
    float pos = writeNext - t * d.samplesPerMs;
    if (!(pos >= 0.0f))
        pos = pos + static_cast<float>(n);
    const int i = Truncate(pos);
    const float a = pos - static_cast<float>(i);
    float early;
    float late;
    ReadPair(d, l, n, i, early, late);
    const double ad = static_cast<double>(a);
    const float output = static_cast<float>(static_cast<double>(early) * (1.0 - ad)
                                            + static_cast<double>(late) * ad);
    d.tapOutputs[k] = output;
    return AddFeedback(s, output, f);
}

// The neighbour reads of four taps (DelayTapLanes.h): each tap's two
// values as one 64-bit load.
struct FourTapReads {
    struct Pairs {
        simd::F32x4 early;
        simd::F32x4 late;
    };

    [[gnu::always_inline]] static __m128i Pair(const float* at) noexcept
    {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
    }

    [[gnu::always_inline]] static Pairs Gather(const float* l, simd::I32x4 i) noexcept
    {
        alignas(16) int index[4];
        i.Store(index);
        const __m128 pairs01 = _mm_castsi128_ps(
            _mm_unpacklo_epi64(Pair(l + index[0]), Pair(l + index[1])));
        const __m128 pairs23 = _mm_castsi128_ps(
            _mm_unpacklo_epi64(Pair(l + index[2]), Pair(l + index[3])));
        return {_mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(2, 0, 2, 0)),
                _mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(3, 1, 3, 1))};
    }

    [[gnu::always_inline]] static Pairs FromArrays(const float* early, const float* late) noexcept
    {
        return {simd::F32x4::Load(early), simd::F32x4::Load(late)};
    }

    // Two lanes at a time in double.
    [[gnu::always_inline]] static simd::F32x4 Interpolated(Pairs p, simd::F32x4 a) noexcept
    {
        const auto interpolated = [](simd::F64x2 early, simd::F64x2 late, simd::F64x2 ad) {
            return early * (simd::F64x2(1.0) - ad) + late * ad;
        };
        return simd::Narrow(
            interpolated(simd::WidenLow(p.early), simd::WidenLow(p.late), simd::WidenLow(a)),
            interpolated(simd::WidenHigh(p.early), simd::WidenHigh(p.late), simd::WidenHigh(a)));
    }
};

} // namespace

float Delay::DoDSP(const PortTerm* inputs) noexcept
{
    const PortTerm* port = inputs;
    const int w = writePos;
    const int n = lineLength;
    float* const l = line.get();
    float s = EvaluatePort(port);

    for (int k = 0; k < constTapEnd; ++k) {
        int r = w - constDelays[k];
        if (r < 0)
            r += n;
        const float output = l[r];
        tapOutputs[k] = output;
        if (constFeedbacks[k] != 0.0f)
            s = s + output * constFeedbacks[k];
    }

    const float writeNext = static_cast<float>(w + 1);
    if (constTapEnd < linearTapEnd) {
        if (linearGroupCount != 0) {
            s = GroupedLinearTaps(s);
            port = portsAfterLinearTaps;
        } else {
            for (int k = constTapEnd; k < linearTapEnd; ++k)
                s = LinearTap(*this, l, n, writeNext, k, port, s);
        }
    }

    for (int k = linearTapEnd; k < tapEnd; ++k) {
        const float t = ClampTimeMs(EvaluatePort(port), maxTime);
        const float f = ClampFeedbackPercent(EvaluatePort(port));
        float pos = writeNext - t * samplesPerMs;
        int j0 = Truncate(pos) - kSincPoints / 2;
        if (j0 < 0) {
            j0 += n;
            pos = pos + static_cast<float>(n);
        }
        // Near the longest delay, or on a line shorter than the window, the
        // window still starts before position 0 or ends past the guard
        // values: those reads take the position modulo the line length.
        alignas(16) float weights[kSincPoints];
        SincWeights(sinc, j0, pos, weights);
        float output = 0.0f;
        if (j0 >= 0 && j0 + kSincPoints <= readEnd) {
            const float* window = l + j0;
            for (int p = 0; p < kSincPoints; ++p)
                output = output + weights[p] * window[p];
        } else {
            // Near the longest delay, or on a line shorter than the window,
            // the window still starts before position 0 or ends past the
            // guard values: those reads take the position modulo the line
            // length.
            for (int p = 0; p < kSincPoints; ++p)
                output = output + weights[p] * l[Wrap(j0 + p, n)];
        }
        tapOutputs[k] = output;
        s = AddFeedback(s, output, f);
    }

    l[w] = s;
    if (w < kGuardCount)
        l[n + w] = s;
    writePos = w + 1 < n ? w + 1 : 0;
    return s;
}

float Delay::GroupedLinearTaps(float s) noexcept
{
    int g = 0;
    if (wideGroups) {
        s = LinearTapPairsWide(s);
        g = linearGroupCount & ~1;
    }
    int k = constTapEnd + g * StepGroup::kLanes;
    if (g < linearGroupCount) {
        const delay_taps::TapLanes<simd::F32x4> lanes(*this);
        for (; g < linearGroupCount; ++g, k += StepGroup::kLanes) {
            const LinearTapGroup& group = linearGroups[g];
            s = delay_taps::LinearTaps<simd::F32x4, FourTapReads>(
                *this, lanes, EvaluateGroupPort(group.time), EvaluateGroupPort(group.feedback), k,
                s);
        }
    }
    const PortTerm* port = portsAfterGroups;
    const float writeNext = static_cast<float>(writePos + 1);
    for (; k < linearTapEnd; ++k)
        s = LinearTap(*this, line.get(), lineLength, writeNext, k, port, s);
    return s;
}

void Delay::ReadNeighbours(const int* index, float* early, float* late) const noexcept
{
    for (int j = 0; j < 4; ++j)
        ReadPair(*this, line.get(), lineLength, index[j], early[j], late[j]);
}

int Delay::FormTapGroups(const PortTerm* inputs) noexcept
{
    constexpr int kLanes = StepGroup::kLanes;
    const int count = (linearTapEnd - constTapEnd) / kLanes;
    if (count == 0)
        return 0;
    linearGroups.reset(new (std::nothrow) LinearTapGroup[static_cast<std::size_t>(count)]);
    if (linearGroups == nullptr)
        return -1;
    const PortTerm* port = inputs;
    SkipPort(port);
    for (int g = 0; g < count; ++g) {
        const PortTerm* time[kLanes];
        const PortTerm* feedback[kLanes];
        for (int k = 0; k < kLanes; ++k) {
            time[k] = port;
            SkipPort(port);
            feedback[k] = port;
            SkipPort(port);
        }
        step_groups::DescribePort(linearGroups[g].time, time);
        step_groups::DescribePort(linearGroups[g].feedback, feedback);
    }
    linearGroupCount = count;
    portsAfterGroups = port;
    for (int k = constTapEnd + count * kLanes; k < linearTapEnd; ++k) {
        SkipPort(port);
        SkipPort(port);
    }
    portsAfterLinearTaps = port;
    wideGroups = simd::kHasAvx2;
    return 1;
}

} // namespace DSP_OBJECTS
