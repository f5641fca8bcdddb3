#pragma once
// The Gabor analyser: per channel, the input times a complex oscillator,
// smoothed by three cascaded moving sums of one box length, so that each
// channel measures its component at one frequency. The "GABOR_FILTER"
// object owns one and runs it in place in the interpreter on the audio
// thread; the evolutionary world keeps one per band, set up by the same
// Init with an averaging length of its own, and drives it itself.
//
// The work area holds, n' floats per block (n' the channel count padded to
// a multiple of four in the packed layout): this sample's demodulated real
// and imaginary parts, the real and imaginary running sums of the three
// stages, then boxLength delay rows of the six stage inputs; with an
// averaging length m > 0, the powers, their running sums, m history rows
// and one spare block follow. Padded lanes stay 0 throughout.

#include "engine/core/AlignedFloats.h"
#include "engine/core/PortEvaluation.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <xmmintrin.h>

namespace DSP_OBJECTS {

struct GaborFilter {
    AlignedFloatPtr work;
    int boxCursor = 0;          // delay row used this sample, 0 to boxLength - 1
    int boxLength = 0;          // L, samples per moving sum
    int stageStride = 0;        // 6 n': floats per delay row
    int channelStride = 0;      // n'
    int channelCount = 0;       // n
    AlignedFloatPtr oscTable;   // period cosines, then period sines
    int phase = 0;              // table entry used this sample
    int period = 0;             // P, samples per oscillator cycle
    double norm = 0.0;          // 1 / L^6, divided by sqrt(m) when m > 0
    float* boxOutput = nullptr; // the third stage's real, then imaginary parts
    float floorLevel = 0.0f;    // averaged powers at or below it give 0 (m > 0)
    float* energy = nullptr;    // this sample's power per channel (m > 0)
    float* energySum = nullptr; // running power sums, then m history rows (m > 0)
    int energyCursor = 0;       // history row used this sample (m > 0)
    int sumLength = 0;          // m, the averaging length
    // The filter's step: its elements' ENVELOPE cells, consecutive from a
    // multiple of four, which also stage the inputs of the current sample.
    float* outputs = nullptr;
    int elementCount = 0;

    // Sets up every analyser field of a new record and allocates the
    // oscillator table and the zeroed work area, both 16-byte aligned;
    // `channels` is at least 1.
    // 0, or -1 after error 110 (a rate too low for freqHz to have a period
    // of at least one sample, or a window shorter than one box sample) or
    // 102 (an allocation fails or its size is beyond reach); what was
    // allocated stays with the record.
    int Init(float freqHz, float widthPeriods, int channels, int averagingLength, int samplingRate,
             bool packed);

    // Both bodies read one port per element, its INPUT, in the append order
    // in which co_GaborFilter collects them.
    // Opcode 300100: the channels padded to whole groups of four.
    [[gnu::always_inline]] void DoDSPPacked(const PortTerm* inputs) noexcept
    {
        StageAndDemodulate(inputs);
        RunBoxesPacked();

        const __m128 gain = _mm_set1_ps(static_cast<float>(norm));
        const int whole = channelCount & ~3;
        int i = 0;
        for (; i < whole; i += 4)
            _mm_store_ps(outputs + i, PackedEnvelope(i, gain));
        // The cells after the last element belong to other objects: of the
        // last group only the elements' own lanes are written.
        if (i < channelCount) {
            const __m128 e = PackedEnvelope(i, gain);
            const int rest = channelCount - i;
            _mm_store_ss(outputs + i, e);
            if (rest > 1)
                _mm_store_ss(outputs + i + 1, _mm_shuffle_ps(e, e, _MM_SHUFFLE(1, 1, 1, 1)));
            if (rest > 2)
                _mm_store_ss(outputs + i + 2, _mm_movehl_ps(e, e));
        }
    }

    // The evolutionary world's band step over its columns (packed layout):
    // every column demodulated, the three moving sums, and with an
    // averaging length the power of the third sum added into a running sum
    // over the last sumLength samples. `columns` holds channelStride
    // values, those past channelCount 0.
    [[gnu::always_inline]] void DoDSPColumns(const float* columns) noexcept
    {
        const int n = channelStride;
        const __m128 u = _mm_set1_ps(oscTable[phase]);
        const __m128 v = _mm_set1_ps(oscTable[period + phase]);
        float* const demodulated = work.get();
        for (int i = 0; i < n; i += 4) {
            const __m128 x = _mm_load_ps(columns + i);
            _mm_store_ps(demodulated + i, _mm_mul_ps(x, u));
            _mm_store_ps(demodulated + n + i, _mm_mul_ps(x, v));
        }
        phase = phase + 1 == period ? 0 : phase + 1;
        RunBoxesPacked();
        if (sumLength == 0)
            return;

        float* oldest = energySum + static_cast<std::size_t>(energyCursor + 1) * n;
        for (int i = 0; i < n; i += 4) {
            const __m128 re = _mm_load_ps(boxOutput + i);
            const __m128 im = _mm_load_ps(boxOutput + n + i);
            const __m128 e = _mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im));
            _mm_store_ps(energy + i, e);
            _mm_store_ps(energySum + i, _mm_add_ps(_mm_load_ps(energySum + i),
                                                   _mm_sub_ps(e, _mm_load_ps(oldest + i))));
            _mm_store_ps(oldest + i, e);
        }
        energyCursor = energyCursor + 1 == sumLength ? 0 : energyCursor + 1;
    }

    // The level of channel k as the evolutionary world reads it once per
    // interval: the magnitude of the third sum, or with an averaging length
    // the root of the averaged power, both scaled by norm. Levels below the
    // floor (the float rounding of a silent channel) and levels that are
    // no longer finite read as 0.
    float BandLevel(int k) const noexcept
    {
        double power;
        if (sumLength == 0) {
            const float re = boxOutput[k];
            const float im = boxOutput[channelStride + k];
            power = static_cast<double>(re * re + im * im);
        } else {
            const float sum = energySum[k];
            if (!(sum > floorLevel))
                return 0.0f;
            power = sum;
        }
        const float level = static_cast<float>(std::sqrt(power * norm));
        if (sumLength == 0 && !(level >= 5e-5f))
            return 0.0f;
        return level <= std::numeric_limits<float>::max() ? level : 0.0f;
    }

    // The box length that Init gives FREQ and WIDTH at this rate, or 0 when
    // Init refuses them.
    static int BoxLength(float freqHz, float widthPeriods, int samplingRate) noexcept
    {
        const double boxSamples = BoxSamples(static_cast<float>(samplingRate) / freqHz,
                                             widthPeriods);
        if (!(boxSamples >= 1.0 && boxSamples < 2147483647.0))
            return 0;
        return static_cast<int>(boxSamples);
    }

    // Opcode 300101: one lane per channel, the envelope rounded once from
    // double precision.
    [[gnu::always_inline]] void DoDSPScalar(const PortTerm* inputs) noexcept
    {
        StageAndDemodulate(inputs);
        const int n = channelStride;

        float* row = DelayRow();
        float* const stageInputs = work.get();
        float* sums = stageInputs + 2 * n;
        for (int j = 0; j < stageStride; ++j) {
            const float in = stageInputs[j];
            sums[j] = sums[j] + in - row[j];
            row[j] = in;
        }
        AdvanceBoxCursor();

        for (int i = 0; i < channelCount; ++i) {
            const float re = boxOutput[i];
            const float im = boxOutput[n + i];
            const float power = re * re + im * im;
            outputs[i] = static_cast<float>(std::sqrt(static_cast<double>(power) * norm));
        }
    }

private:
    // Three sums of L samples span 3L - 2 samples: L is the whole number
    // that brings that span closest to widthPeriods periods.
    static double BoxSamples(float periodSamples, float widthPeriods) noexcept
    {
        const float spanSamples = periodSamples * widthPeriods;
        return (static_cast<double>(spanSamples) - 1.0) / 3.0 + 1.5;
    }

    // The three moving sums of the packed layout, eight lanes per round
    // (6 n' is a multiple of 24). A stage's sums lie 2 n' >= 8 floats after
    // its inputs, so no round's inputs overlap the sums it writes, and the
    // next stage takes in the sums of this same sample from an earlier
    // round, as in the scalar loop.
    [[gnu::always_inline]] void RunBoxesPacked() noexcept
    {
        float* row = DelayRow();
        float* const stageInputs = work.get();
        float* sums = stageInputs + 2 * channelStride;
        for (int j = 0; j < stageStride; j += 8) {
            const __m128 in0 = _mm_load_ps(stageInputs + j);
            const __m128 in1 = _mm_load_ps(stageInputs + j + 4);
            _mm_store_ps(sums + j,
                         _mm_sub_ps(_mm_add_ps(_mm_load_ps(sums + j), in0), _mm_load_ps(row + j)));
            _mm_store_ps(sums + j + 4, _mm_sub_ps(_mm_add_ps(_mm_load_ps(sums + j + 4), in1),
                                                  _mm_load_ps(row + j + 4)));
            _mm_store_ps(row + j, in0);
            _mm_store_ps(row + j + 4, in1);
        }
        AdvanceBoxCursor();
    }

    // Each element's INPUT, in element order, into its ENVELOPE cell: an
    // element patched from an earlier element's ENVELOPE thus reads that
    // element's input of this sample. Ports only read, so a staged value
    // stays as it is until the envelopes overwrite it, and it is multiplied
    // by the oscillator while still in a register: the padded lanes and the
    // cells after the last element are never touched.
    [[gnu::always_inline]] void StageAndDemodulate(const PortTerm* inputs) noexcept
    {
        const int n = channelStride;
        const float u = oscTable[phase];
        const float v = oscTable[period + phase];
        const PortTerm* t = inputs;
        for (int i = 0; i < elementCount; ++i) {
            const float x = EvaluatePort(t);
            outputs[i] = x;
            work[i] = x * u;
            work[n + i] = x * v;
        }
        phase = phase + 1 == period ? 0 : phase + 1;
    }

    [[gnu::always_inline]] float* DelayRow() const noexcept
    {
        return work.get() + 8 * static_cast<std::size_t>(channelStride)
               + static_cast<std::size_t>(stageStride) * static_cast<std::size_t>(boxCursor);
    }

    [[gnu::always_inline]] void AdvanceBoxCursor() noexcept
    {
        boxCursor = boxCursor + 1 == boxLength ? 0 : boxCursor + 1;
    }

    // Envelopes of lanes i to i + 3 in single precision; below 5e-5 they
    // are 0, so that the float rounding of a silent channel reads as silence.
    [[gnu::always_inline]] __m128 PackedEnvelope(int i, __m128 gain) const noexcept
    {
        const __m128 re = _mm_load_ps(boxOutput + i);
        const __m128 im = _mm_load_ps(boxOutput + channelStride + i);
        const __m128 power = _mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im));
        const __m128 e = _mm_sqrt_ps(_mm_mul_ps(power, gain));
        return _mm_andnot_ps(_mm_cmplt_ps(e, _mm_set1_ps(5e-5f)), e);
    }
};

} // namespace DSP_OBJECTS
