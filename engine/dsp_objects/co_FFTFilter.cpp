/*
 * Turns each child's curve of frequencies and levels into an FIR kernel and hands all the kernels
 * to one body that filters the shared input. AppendChild gathers the elements; AllocateOutputs
 * checks them, designs the kernels, fills the body and takes the output slots; BindInputs then
 * connects the input and tells the body where those slots begin. BindInputs uses the body and the
 * first element without testing them, so it may run only after AllocateOutputs has succeeded.
 */
#include "co_FFTFilter.h"

#include "FFTFilter.h"
#include "co_FFTElement.h"
#include "engine/core/AlignedFloats.h"
#include "engine/core/DSPBuildContext.h"
#include "engine/core/DSPOpcode.h"
#include "engine/core/EngineErrors.h"
#include "engine/core/ProcessingBody.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <utility>

namespace DSP_OBJECTS {
namespace {

constexpr int kMaxCurvePoints = 100;
constexpr float kMinFreqHz = 20.0f;
constexpr float kMaxFreqHz = 20000.0f;
constexpr float kMinGainDb = -90.0f;
constexpr float kMaxGainDb = 0.0f;
// FFT_SIZE counts up from this exponent: 0 gives 2^7 = 128 points and 6 gives 2^13 = 8192.
constexpr int kLog2SmallestFft = 7;

// Fills the M zeroed floats at `out` with the linear-phase kernel of one
// curve: levels interpolated on a logarithmic frequency axis at every bin,
// the inverse DFT of that real, even spectrum, moved to centre on M / 2
// and Hann-windowed.
void DesignFFTKernel(float* out, int M, int rate, const float* freqs, const float* gains, int count)
{
    constexpr double kTwoPi = 6.283185307179586;
    const int H = M / 2;
    const float length = static_cast<float>(M);
    int j = 0;
    for (int k = 0; k <= H; ++k) {
        const float freqHz = static_cast<float>(k) * static_cast<float>(rate) / length;
        // Bins and curve points both rise in frequency, so j only moves forward and stops at the
        // first point at or above the bin. Bin 0 lies at 0 Hz, below the lowest frequency
        // CheckElements admits, so it never reaches the logarithm below.
        while (j < count && freqHz > freqs[j])
            ++j;
        float levelDb;
        if (j == 0) {
            levelDb = gains[0];
        } else if (j == count) {
            levelDb = gains[count - 1];
        } else {
            // With points at 100 Hz, 0 dB and 1000 Hz, -20 dB, a bin near 316 Hz gets t = 0.5 and
            // so -10 dB. Outside the curve the nearest end level is held instead.
            const float t = std::log(freqHz / freqs[j - 1]) / std::log(freqs[j] / freqs[j - 1]);
            levelDb = gains[j - 1] + t * (gains[j] - gains[j - 1]);
        }
        // Dividing by M is the scaling of the inverse DFT: -20 dB with M = 64 gives 0.1 / 64.
        const float amplitude = std::pow(10.0f, levelDb / 20.0f) / length;
        // Bins 1 to H - 1 have a twin at M - k that must be added for the result to be real; bins
        // 0 and H are their own twins and would count double.
        const bool mirrored = k > 0 && k < H;
        const float kf = static_cast<float>(k);
        const float mirrorKf = static_cast<float>(M - k);
        for (int n = 0; n < M; ++n) {
            const float phi = static_cast<float>(kTwoPi * n / M);
            out[n] += amplitude * static_cast<float>(std::cos(static_cast<double>(kf * phi)));
            if (mirrored)
                out[n] += amplitude
                          * static_cast<float>(std::cos(static_cast<double>(mirrorKf * phi)));
        }
    }
    // The cosines all peak at n = 0, so swapping the halves moves that peak to n = H, where the
    // window below is exactly 1. Windowing first would multiply the peak by 0.
    for (int n = 0; n < H; ++n)
        std::swap(out[n], out[n + H]);
    for (int n = 0; n < M; ++n)
        out[n] *= static_cast<float>(0.5 * (1.0 - std::cos(kTwoPi * n / M)));
}

} // namespace

co_FFTFilter::co_FFTFilter()
{
    className = L"FFT_FILTER";
    role = kObjectParent;
    category = kCategoryOther;
    AddProp(kInput, kPropFloat, kRoleInput, L"INPUT");
    AddPropIntRange(kFftSize, kPropInt, kRoleParameter4, L"FFT_SIZE", Between(0, 6));
}

co_FFTFilter::~co_FFTFilter() = default;

CalcObject* co_FFTFilter::CreateInstance() const
{
    return new (std::nothrow) co_FFTFilter();
}

// The curves' checks in order; the first failure is reported. A point that
// is not a number lies in no range and is refused with the range error,
// since it would turn every output into NaN.
int co_FFTFilter::CheckElements() const
{
    for (const co_FFTElement* element : elements) {
        if (!element->IsValueSet(co_FFTElement::kFreq)
            || !element->IsValueSet(co_FFTElement::kGain))
            return SetErrorMessage(kErrValueNotSet);
        const BulkValue* freqs = element->GetBulk(co_FFTElement::kFreq);
        const BulkValue* gains = element->GetBulk(co_FFTElement::kGain);
        if (freqs->count != gains->count)
            return SetErrorMessage(kErrBulkSizeMismatch);
        if (freqs->count > kMaxCurvePoints)
            return SetErrorMessage(kErrBadSize);
        // Starting from 0 makes a first frequency of 0 or less fail as unsorted. Equal neighbours
        // fail too, which keeps the divisor in the interpolation away from log(1) = 0.
        float previousHz = 0.0f;
        for (int j = 0; j < freqs->count; ++j) {
            const float freqHz = freqs->data[j];
            const float gainDb = gains->data[j];
            if (previousHz >= freqHz)
                return SetErrorMessage(kErrNotSorted);
            // The test is negated because comparisons with NaN are false; asking for values below
            // or above the limits would let NaN through.
            if (!(freqHz >= kMinFreqHz && freqHz <= kMaxFreqHz))
                return SetErrorMessage(kErrOutOfRange);
            if (!(gainDb >= kMinGainDb && gainDb <= kMaxGainDb))
                return SetErrorMessage(kErrOutOfRange);
            previousHz = freqHz;
        }
    }
    return 0;
}

int co_FFTFilter::AllocateOutputs(DSPBuildContext& context)
{
    if (!IsValueSet(kFftSize))
        return SetErrorMessage(kErrValueNotSet);
    if (elements.empty())
        return SetErrorMessage(kErrNoChildren);
    if (CheckElements() != 0)
        return -1;
    if (MakeBody(body) != 0)
        return -1;

    const int log2N = GetInt(kFftSize) + kLog2SmallestFft;
    // The kernel takes half the transform length: FFT_SIZE 3 gives log2N = 10, an FFT of 1024
    // points and kernels of 512 taps, stored one after another in element order.
    const int kernelLength = (1 << log2N) / 2;
    const int count = static_cast<int>(elements.size());
    AlignedFloatPtr kernels;
    if (AllocZeroedFloats(kernels, static_cast<std::size_t>(count) * kernelLength) != 0)
        return -1;
    for (int i = 0; i < count; ++i) {
        const co_FFTElement* element = elements[static_cast<std::size_t>(i)];
        const BulkValue* freqs = element->GetBulk(co_FFTElement::kFreq);
        const BulkValue* gains = element->GetBulk(co_FFTElement::kGain);
        DesignFFTKernel(kernels.get() + static_cast<std::size_t>(i) * kernelLength, kernelLength,
                        context.samplingRate, freqs->data.get(), gains->data.get(), freqs->count);
    }
    if (body->Init(kernels.get(), log2N, count) != 0)
        return -1;

    // The slots are taken in one go, in element order, because BindInputs passes the body only the
    // first one's cell.
    context.AlignSlots();
    for (co_FFTElement* element : elements)
        element->SetSlot(co_FFTElement::kOutput, context.TakeSlot());
    return AddStep(context, kOpFFTFilter, body.get(), -1);
}

int co_FFTFilter::BindInputs(DSPBuildContext& context)
{
    // Ports in the order FFTFilter::DoDSP reads them.
    body->outputs = context.Cell(elements.front()->GetSlot(co_FFTElement::kOutput));
    if (CollectConnections(context, kInput) < 0)
        return -1;
    return LinkStepInputs(context);
}

// The step was given a plain pointer to the body, so the program must no longer run it here. The
// element list stays, ready for another build.
int co_FFTFilter::ReleaseDSP()
{
    body.reset();
    return 0;
}

// A null child fails the cast and is refused like a child of a foreign class.
int co_FFTFilter::AppendChild(CalcObject* child)
{
    if (auto* p = dynamic_cast<co_FFTElement*>(child)) {
        elements.push_back(p);
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

} // namespace DSP_OBJECTS
