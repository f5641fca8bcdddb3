/*
 * Builds one oscillator step, choosing the routine by WAVEFORM and setting the starting phase,
 * sample period and sync mask in its body. The two inputs are linked afterwards in BindInputs, and
 * a rebuild starts again from the initial phase.
 */
#include "co_Oscillator.h"

#include "BindTwoInputs.h"
#include "Oscillator.h"
#include "engine/core/DSPBuildContext.h"
#include "engine/core/DSPOpcode.h"
#include "engine/core/EngineErrors.h"
#include "engine/core/MouseRegistration.h"
#include "engine/core/ProcessingBody.h"

#include <new>

namespace DSP_OBJECTS {

co_Oscillator::co_Oscillator()
{
    className = L"OSCILLATOR";
    role = kObjectStandAlone;
    category = kCategoryOther;
    AddProp(kPitch, kPropFloat, kRoleInput, L"PITCH");
    AddProp(kPw, kPropFloat, kRoleInput, L"PW");
    AddPropIntDefault(kWaveform, kPropInt, kRoleParameter4, L"WAVEFORM", Between(0, 2), 0);
    AddProp(kOutput, kPropFloat, kRoleOutput, L"OUTPUT");
    AddPropIntDefault(kSyncTrigger, kPropInt, kRoleParameter4, L"SYNC_TRIGGER", Between(0, 32), 0);
    AddPropFloatDefault(kInitialPhase, kPropFloat, kRoleParameter4, L"INITIAL_PHASE",
                        Between(0.0f, 360.0f), 0.0f);
}

co_Oscillator::~co_Oscillator() = default;

CalcObject* co_Oscillator::CreateInstance() const
{
    return new (std::nothrow) co_Oscillator();
}

int co_Oscillator::AllocateOutputs(DSPBuildContext& context)
{
    constexpr int kOpcodes[] = {kOpOscPulse, kOpOscRamp, kOpOscSine};
    // No check for missing values is needed first, as the parameters read here all have defaults;
    // WAVEFORM 0, 1 and 2 select pulse, ramp and sine.
    const int opcode = kOpcodes[GetInt(kWaveform)];
    if (MakeBody(body) != 0)
        return -1;
    body->syncMask = TriggerMask(GetInt(kSyncTrigger));
    // Degrees become a fraction of a cycle: 90 gives 0.25. The range includes 360, so the phase
    // may start at exactly 1.
    body->phase = GetFloat(kInitialPhase) / 360.0f;
    // Multiplying a pitch in Hz by this gives cycles per sample: 480 Hz at a rate of 48000
    // advances 0.01.
    body->samplePeriod = 1.0f / static_cast<float>(context.samplingRate);
    const int slot = SetSlot(kOutput, context.TakeSlot());
    return AddStep(context, opcode, body.get(), slot);
}

int co_Oscillator::BindInputs(DSPBuildContext& context)
{
    // Ports in the order Oscillator::Advance reads them.
    return BindTwoInputs(*this, context);
}

int co_Oscillator::ReleaseDSP()
{
    body.reset();
    return 0;
}

} // namespace DSP_OBJECTS
