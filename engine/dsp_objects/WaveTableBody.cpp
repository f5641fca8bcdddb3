#include "WaveTableBody.h"

#include "GuardedTable.h"
#include "engine/core/ParallelLoop.h"
#include "engine/core/PortEvaluation.h"

#include <algorithm>
#include <cmath>

namespace DSP_OBJECTS {

void WaveTableBody::DoDSP(const PortTerm* inputs, int variant) noexcept
{
    StageInputs(inputs);
    if (variant == 0)
        ReadAll<true, false>();
    else
        ReadAll<false, false>();
}

void WaveTableBody::DoDSPRec(const PortTerm* inputs, int variant) noexcept
{
    const PortTerm* t = inputs;
    const float x = EvaluatePort(t);
    // The guards are kept current with the ring, so reads near either end
    // see the newest values too.
    const int w = writePos;
    table[w + 8] = x;
    if (w < 8)
        table[lengthInt + w + 8] = x;
    if (w >= lengthInt - 8)
        table[w - lengthInt + 8] = x;
    StageInputs(t);
    if (variant == 0)
        ReadAll<true, true>();
    else
        ReadAll<false, true>();
    writePos = w + 1 == lengthInt ? 0 : w + 1;
}

// The output cells hold this sample's inputs until the reads replace them,
// so a reader that patches from an earlier reader of the same table sees
// that reader's input, and one that patches from a later reader its
// previous output.
void WaveTableBody::StageInputs(const PortTerm* t) noexcept
{
    for (int i = 0; i < readerCount; ++i)
        outputs[i] = EvaluatePort(t);
}

template <bool kSinc, bool kMuted>
void WaveTableBody::ReadAll() noexcept
{
    constexpr int kMinFork = kSinc ? kMinForkSincReads : kMinForkLinearReads;
    // The recording table's rate ratio is 1, so SPEED 1 moves one ring
    // sample per engine sample there.
    ForEachIndex(0, autoReaderCount, autoReaderCount >= kMinFork, [this](int i) {
        const float p = WrapPosition(phases[i] + outputs[i] * rateRatio, length);
        phases[i] = p;
        outputs[i] = ReadAt<kSinc, kMuted>(p);
    });
    ForEachIndex(
        autoReaderCount, readerCount, readerCount - autoReaderCount >= kMinFork, [this](int i) {
            outputs[i] = ReadAt<kSinc, kMuted>(WrapPosition(outputs[i] * samplesPerMs, length));
        });
}

template <bool kSinc, bool kMuted>
float WaveTableBody::ReadAt(float p) const noexcept
{
    const float s = kSinc ? ReadSinc(table.get(), sinc, lengthInt, p)
                          : ReadLinear(table.get(), lengthInt, p);
    return kMuted ? Mute(p, s) : s;
}

// Fades a reader along the raised cosine as its circular distance from the
// sample just written grows to half the mask time, so the seam between the
// newest and the oldest sound in the ring is never heard. An index that is
// not a finite number below the table's size (a mask time of 0 gives an
// infinite step) mutes nothing.
float WaveTableBody::Mute(float p, float s) const noexcept
{
    const float d = std::fabs(static_cast<float>(writePos) - p);
    const float dist = std::min(d, length - d);
    const float u = std::fabs(dist * maskStep);
    // Outside the fade the gain is 1 and s·1 is s: most readers leave here.
    if (!(u < mask.nFloat))
        return s;
    const int e = static_cast<int>(u);
    const double f = static_cast<double>(u - static_cast<float>(e));
    const float g = static_cast<float>(static_cast<double>(mask.data[e]) * (1.0 - f)
                                       + static_cast<double>(mask.data[e + 1]) * f);
    return static_cast<float>(static_cast<double>(s) * (1.0 - static_cast<double>(g)));
}

} // namespace DSP_OBJECTS
