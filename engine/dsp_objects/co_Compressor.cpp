/*
 * Prepares one step that runs all channels of the compressor. AllocateOutputs hands each element
 * its output and gain slots and creates the body; BindInputs then turns the properties into
 * coefficients, sizes the work rows and rings for the sampling rate, and collects the inputs. The
 * body receives only the first element's cells, so slots, rows and ports must all follow the order
 * of the element list. AllocateOutputs has to succeed first, because BindInputs uses the body and
 * the first element unchecked.
 */
#include "co_Compressor.h"

#include "Compressor.h"
#include "co_CompressorElement.h"
#include "engine/core/AlignedFloats.h"
#include "engine/core/DSPBuildContext.h"
#include "engine/core/DSPOpcode.h"
#include "engine/core/EngineErrors.h"
#include "engine/core/ProcessingBody.h"

#include <cmath>
#include <cstddef>
#include <new>

namespace DSP_OBJECTS {

namespace {

// One smoothing stage alone closes 90 percent of a step within the time.
float SmoothingCoefficient(float timeMs, int samplingRate)
{
    const float seconds = timeMs / 1000.0f;
    // A coefficient of 1 closes the whole step at once, and the division by zero below is avoided.
    if (seconds == 0.0f)
        return 1.0f;
    // At 10 ms and 48000 Hz the exponent is 0.5 / 480, which gives a coefficient of about 0.0048.
    // After 480 samples 0.01 to the power 0.5, or 0.1, of the step remains.
    const double exponent = (0.5 / samplingRate) / static_cast<double>(seconds);
    return static_cast<float>(1.0 - std::pow(static_cast<double>(0.01f), exponent));
}

// A count of rows from a value that a bad sampling rate can put anywhere:
// at least 1, and never beyond what an int row index holds.
int RowCount(double rows)
{
    // Written as a negation so that NaN also yields 1; a plain "less than" test would let it
    // through to the upper limit.
    if (!(rows >= 1.0))
        return 1;
    // The limit is 2 to the power 30, which leaves room for the extra row the callers add.
    return rows < 1073741824.0 ? static_cast<int>(rows) : 1073741824;
}

} // namespace

co_Compressor::co_Compressor()
{
    className = L"COMPRESSOR";
    role = kObjectParent;
    category = kCategoryOther;
    // Every parameter has a default, so preparation needs no check for unset values. The lower
    // bound of RATIO keeps its reciprocal finite.
    AddPropFloatDefault(kThreshold, kPropFloat, kRoleParameter4, L"THRESHOLD",
                        Between(-90.0f, 0.0f), 0.0f);
    AddPropFloatDefault(kRatio, kPropFloat, kRoleParameter4, L"RATIO", Between(0.001f, 1000.0f),
                        1.0f);
    AddPropIntDefault(kType, kPropInt, kRoleParameter4, L"TYPE", Between(0, 1), 0);
    AddPropIntDefault(kLink, kPropInt, kRoleParameter4, L"LINK", Between(0, 1), 0);
    AddPropFloatDefault(kAttack, kPropFloat, kRoleParameter4, L"ATTACK", Between(0.0f, 1000.0f),
                        0.0f);
    AddPropFloatDefault(kRelease, kPropFloat, kRoleParameter4, L"RELEASE", Between(0.0f, 1000.0f),
                        0.0f);
    AddPropFloatDefault(kLookahead, kPropFloat, kRoleParameter4, L"LOOKAHEAD",
                        Between(0.0f, 100.0f), 0.0f);
}

co_Compressor::~co_Compressor() = default;

CalcObject* co_Compressor::CreateInstance() const
{
    return new (std::nothrow) co_Compressor();
}

int co_Compressor::AllocateOutputs(DSPBuildContext& context)
{
    if (elements.empty())
        return SetErrorMessage(kErrNoChildren);
    context.AlignSlots();
    for (co_CompressorElement* element : elements)
        element->SetSlot(co_CompressorElement::kOutput, context.TakeSlot());
    // Linked channels all name one gain slot; otherwise the gains form a row of their own, aligned
    // like the outputs.
    if (GetInt(kLink) != 0) {
        const int shared = context.TakeSlot();
        for (co_CompressorElement* element : elements)
            element->SetSlot(co_CompressorElement::kGain, shared);
    } else {
        context.AlignSlots();
        for (co_CompressorElement* element : elements)
            element->SetSlot(co_CompressorElement::kGain, context.TakeSlot());
    }
    const std::size_t n = elements.size();
    // One channel, two channels, and three or more each have their own opcode.
    const int opcode = n == 1 ? kOpCompressor : n == 2 ? kOpCompressor1 : kOpCompressor2;
    if (MakeBody(body) != 0)
        return -1;
    return AddStep(context, opcode, body.get(), -1);
}

int co_Compressor::BindInputs(DSPBuildContext& context)
{
    // Ports in the order the Compressor bodies reads them.
    co_CompressorElement* const first = elements.front();
    const int n = static_cast<int>(elements.size());
    // Rounds the channel count up to a multiple of four: 1 to 4 channels give 4, and 5 give 8.
    const int stride = ((n - 1) & ~3) + 4;
    const int fs = context.samplingRate;
    Compressor& c = *body;
    c.outputs = context.Cell(first->GetSlot(co_CompressorElement::kOutput));
    c.gains = context.Cell(first->GetSlot(co_CompressorElement::kGain));
    c.channelCount = n;
    c.linked = GetInt(kLink) != 0;
    // Decibels to linear amplitude: -20 dB becomes 0.1.
    c.threshold = static_cast<float>(
        std::pow(10.0, static_cast<double>(GetFloat(kThreshold)) / 20.0));
    c.invRatio = 1.0f / GetFloat(kRatio);
    c.attackCoef = SmoothingCoefficient(GetFloat(kAttack), fs);
    c.releaseCoef = SmoothingCoefficient(GetFloat(kRelease), fs);
    c.meanRowStride = stride;
    c.meanRowCount = n;
    c.aheadRowStride = stride;
    c.aheadRowCount = n;

    if (n >= 2) {
        // One block holds four rows of stride floats, and the three pointers mark the second to
        // fourth. They are valid only as long as channelBlock lives.
        if (AllocZeroedFloats(c.channelBlock, 4 * static_cast<std::size_t>(stride)) != 0)
            return -1;
        c.squares = c.channelBlock.get() + stride;
        c.means = c.channelBlock.get() + 2 * stride;
        c.stages = c.channelBlock.get() + 3 * stride;
        // Linked channels own a single gain cell, so writing n of them would overwrite slots
        // handed to others. Gains start at 1, which is no reduction.
        const int gainCells = c.linked ? 1 : n;
        for (int i = 0; i < gainCells; ++i) {
            c.stages[i] = 1.0f;
            c.gains[i] = 1.0f;
        }
    } else {
        c.input = 0.0f;
        c.square = 0.0f;
        c.mean = 0.0f;
        c.stage = 1.0f;
        *c.gains = 1.0f;
    }

    c.meanDetector = GetInt(kType) == 1;
    if (c.meanDetector) {
        // The mean spans 2 ms: 96 rows at 48000 Hz, in a ring of 97.
        const int window = RowCount(std::trunc(static_cast<float>(fs) / 500.0f));
        c.meanScale = static_cast<float>(1.0 / window);
        c.meanPos = 0;
        c.meanRingLength = window + 1;
        if (AllocZeroedFloats(c.meanRing, static_cast<std::size_t>(c.meanRingLength) * stride) != 0)
            return -1;
    } else {
        c.meanScale = 1.0f;
    }

    const float lookAheadMs = GetFloat(kLookahead);
    c.lookAhead = lookAheadMs > 0.0f;
    if (c.lookAhead) {
        // Rounds to the nearest sample: 1.5 ms at 44100 Hz is 66.15, so 66 rows and a ring of 67.
        // A look-ahead shorter than half a sample still gets one row.
        const int delay = RowCount(
            std::trunc(fs * (static_cast<double>(lookAheadMs) / 1000.0) + 0.5));
        c.aheadPos = 0;
        c.aheadRingLength = delay + 1;
        if (AllocZeroedFloats(c.aheadRing, static_cast<std::size_t>(c.aheadRingLength) * stride)
            != 0)
            return -1;
    }

    // Elements are collected in the order their output slots were taken, so that input and output
    // of a channel match.
    for (co_CompressorElement* element : elements)
        if (CollectChildConnections(context, element, co_CompressorElement::kInput) < 0)
            return -1;
    return LinkStepInputs(context);
}

int co_Compressor::ReleaseDSP()
{
    // Frees the rings and work rows with the body; the element list stays for the next
    // preparation.
    body.reset();
    return 0;
}

int co_Compressor::AppendChild(CalcObject* child)
{
    if (auto* p = dynamic_cast<co_CompressorElement*>(child)) {
        elements.push_back(p);
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

} // namespace DSP_OBJECTS
