/*
 * Prepares a delay line and all its taps as one step. AllocateOutputs sorts the taps into
 * constant, linear and sinc groups, sizes the line from MAX_TIME and the sampling rate, and takes
 * the output slots group by group. BindInputs gives the body the first tap's cell and collects the
 * signals in the same group order. The group ends stored in the body, the slots and the ports
 * describe the same sequence, so a change to one order must be made in all of them.
 */
#include "co_Delay.h"

#include "Delay.h"
#include "co_DelayTap.h"
#include "co_DelayTapCon.h"
#include "engine/core/AlignedFloats.h"
#include "engine/core/DSPBuildContext.h"
#include "engine/core/DSPOpcode.h"
#include "engine/core/EngineErrors.h"
#include "engine/core/ProcessingBody.h"

#include <algorithm>
#include <new>

namespace DSP_OBJECTS {

namespace {

// Positions in the line, interpolation offsets included, stay well inside
// the int range, and the guarded conversions per sample never overflow.
constexpr float kMaxLineLength = 1073741824.0f;

} // namespace

co_Delay::co_Delay()
{
    className = L"DELAY_BODY";
    role = kObjectParent;
    category = kCategoryOther;
    AddProp(kInput, kPropFloat, kRoleInput, L"INPUT");
    AddProp(kThru, kPropFloat, kRoleOutput, L"THRU");
    AddPropFloatDefault(kMaxTime, kPropFloat, kRoleParameter4, L"MAX_TIME", Between(0.1f, 10000.0f),
                        0.1f);
}

co_Delay::~co_Delay() = default;

CalcObject* co_Delay::CreateInstance() const
{
    return new (std::nothrow) co_Delay();
}

int co_Delay::AllocateOutputs(DSPBuildContext& context)
{
    if (taps.empty() && constTaps.empty())
        return SetErrorMessage(kErrNoChildren);
    // The groups are rebuilt at each preparation; without clearing, a second one would list every
    // tap twice.
    linearTaps.clear();
    sincTaps.clear();
    for (co_DelayTap* tap : taps) {
        if (!tap->AreValuesReady())
            return SetErrorMessage(kErrValueNotSet);
        (tap->GetInt(co_DelayTap::kAccuracy) == 0 ? linearTaps : sincTaps).push_back(tap);
    }
    for (const co_DelayTapCon* tap : constTaps)
        if (!tap->AreValuesReady())
            return SetErrorMessage(kErrValueNotSet);

    if (MakeBody(body) != 0)
        return -1;
    body->sinc = context.engine->sinc;
    body->samplesPerMs = static_cast<float>(context.samplingRate / 1000.0);
    body->maxTime = GetFloat(kMaxTime);
    // A rate of 0 or below, or one so high that the line outgrows the int
    // range, gives no line that could be allocated.
    const float lineSamples = body->samplesPerMs * body->maxTime;
    if (!(lineSamples >= 0.0f && lineSamples < kMaxLineLength))
        return SetErrorMessage(kErrInternal);
    // 10 ms at 48000 Hz is 480 samples, so the line gets 481.
    const int lineLength = static_cast<int>(lineSamples) + 1;
    body->lineLength = lineLength;
    // The guard is allocated in full, but no more of it is counted than the line has samples: a
    // line of 5 with a longer guard ends at 10.
    body->readEnd = lineLength + std::min(lineLength, Delay::kGuardCount);
    if (AllocZeroedFloats(body->line, static_cast<std::size_t>(lineLength) + Delay::kGuardCount)
        != 0)
        return -1;
    body->writePos = 0;
    // The ends are cumulative: two constant, one linear and three sinc taps give 2, 3 and 6.
    body->constTapEnd = static_cast<int>(constTaps.size());
    body->linearTapEnd = body->constTapEnd + static_cast<int>(linearTaps.size());
    body->tapEnd = body->linearTapEnd + static_cast<int>(sincTaps.size());

    if (!constTaps.empty()) {
        body->constDelays = AllocAlignedInts(constTaps.size());
        if (body->constDelays == nullptr)
            return SetErrorMessage(kErrInternal);
        if (AllocZeroedFloats(body->constFeedbacks, constTaps.size()) != 0)
            return -1;
        for (std::size_t k = 0; k < constTaps.size(); ++k) {
            const float timeMs = constTaps[k]->GetFloat(co_DelayTapCon::kTime);
            // A tap cannot ask for more than MAX_TIME, for which the line was sized. The negated
            // test refuses NaN as well.
            if (!(body->maxTime >= timeMs))
                return SetErrorMessage(kErrOutOfRange);
            // At 48000 Hz, 10 ms becomes 479. The unset time of 0 becomes -1, the value behind the
            // longest delay.
            body->constDelays[k] = static_cast<int>(timeMs * body->samplesPerMs - 1.0f);
            // Percent to factor: 50 becomes 0.5.
            body->constFeedbacks[k] = static_cast<float>(
                static_cast<double>(constTaps[k]->GetFloat(co_DelayTapCon::kFeedBack)) * 0.01);
        }
    }

    // Constant taps come first in the row, so aligning here aligns their outputs. With none of
    // them, the other taps start at whatever slot is next.
    if (!constTaps.empty())
        context.AlignSlots();
    for (co_DelayTapCon* tap : constTaps)
        tap->SetSlot(co_DelayTapCon::kOutput, context.TakeSlot());
    for (co_DelayTap* tap : linearTaps)
        tap->SetSlot(co_DelayTap::kOutput, context.TakeSlot());
    for (co_DelayTap* tap : sincTaps)
        tap->SetSlot(co_DelayTap::kOutput, context.TakeSlot());
    // THRU follows the taps and is the slot passed as the step's own output.
    const int thru = SetSlot(kThru, context.TakeSlot());
    return AddStep(context, kOpDelay, body.get(), thru);
}

int co_Delay::BindInputs(DSPBuildContext& context)
{
    // Ports in the order Delay::DoDSP reads them.
    if (CollectConnections(context, kInput) < 0)
        return -1;
    body->tapOutputs = context.Cell(FirstTapSlot());
    // Each signal tap adds two ports after INPUT, TIME before FEED_BACK, with linear taps ahead of
    // sinc taps. Constant taps add none, since their values are already in the body.
    for (const auto* list : {&linearTaps, &sincTaps}) {
        for (co_DelayTap* tap : *list) {
            if (CollectChildConnections(context, tap, co_DelayTap::kTime) < 0
                || CollectChildConnections(context, tap, co_DelayTap::kFeedBack) < 0)
                return -1;
        }
    }
    return LinkStepInputs(context);
}

int co_Delay::ReleaseDSP()
{
    // The sorted groups keep their content until the next AllocateOutputs clears them.
    body.reset();
    return 0;
}

int co_Delay::FirstTapSlot() const
{
    if (!constTaps.empty())
        return constTaps.front()->GetSlot(co_DelayTapCon::kOutput);
    if (!linearTaps.empty())
        return linearTaps.front()->GetSlot(co_DelayTap::kOutput);
    // Reached only when the other groups are empty. AllocateOutputs refuses a delay without taps,
    // so after it has succeeded this group has an entry.
    return sincTaps.front()->GetSlot(co_DelayTap::kOutput);
}

int co_Delay::AppendChild(CalcObject* child)
{
    // The tap's accuracy is not read yet; sorting waits for preparation, when its value is final
    // for the build.
    if (auto* p = dynamic_cast<co_DelayTap*>(child)) {
        taps.push_back(p);
        return 0;
    }
    if (auto* p = dynamic_cast<co_DelayTapCon*>(child)) {
        constTaps.push_back(p);
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

} // namespace DSP_OBJECTS
