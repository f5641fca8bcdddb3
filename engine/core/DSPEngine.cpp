#include "DSPEngine.h"

#include "AlignedFloats.h"
#include "DSPOpcode.h"
#include "PortEvaluation.h"
#include "StepGroup.h"
#include "engine/dsp_objects/AM_Matrix.h"
#include "engine/dsp_objects/Compressor.h"
#include "engine/dsp_objects/Convolver.h"
#include "engine/dsp_objects/Delay.h"
#include "engine/dsp_objects/Distortion.h"
#include "engine/dsp_objects/FFTFilter.h"
#include "engine/dsp_objects/GaborFilter.h"
#include "engine/dsp_objects/IIRFilter.h"
#include "engine/dsp_objects/Inverse.h"
#include "engine/dsp_objects/Oscillator.h"
#include "engine/dsp_objects/Resampler.h"
#include "engine/dsp_objects/Switch.h"
#include "engine/dsp_objects/WaveTableBody.h"
#include "engine/dsp_objects/WaveTableOSC.h"
#include "engine/motion_objects/EvoWorld.h"
#include "engine/motion_objects/World.h"

DSPEngine::DSPEngine() noexcept
{
    mouse.Reset(true);
}

DSPEngine::~DSPEngine()
{
    delete[] programStorage;
    delete[] groups;
    FreeAlignedFloats(values);
    delete[] terms;
    FreeAlignedFloats(weights);
    sinc.Free();
    gaussian.Free();
    raisedCosine.Free();
    mouse.Reset(false);
}

std::uint32_t DSPEngine::TakeClickEdges() noexcept
{
    const std::uint32_t word = clickWord.load(std::memory_order_relaxed);
    const std::uint32_t edges = word ^ lastClickWord;
    lastClickWord = word;
    return edges;
}

namespace {

// A group or chain step (StepGroups.h): a code from kOpOscPulseGroup to
// kOpLastGroup.
// Returns how many steps after this one it ran too: the rest of its group,
// or of its run of groups.
[[gnu::always_inline]] inline std::ptrdiff_t RunGroupStep(const DSPEngine::structDSP_STEP* step,
                                                          std::uint32_t clickEdges) noexcept
{
    using namespace DSP_OBJECTS;
    // Each case reads its record itself: read once before the switch, it
    // took a register of its own and a copy for the call.
    switch (step->opcode) {
    case kOpOscPulseGroup: {
        StepGroup* const groups = static_cast<StepGroup*>(step->body);
        Oscillator::PulseGroups(groups, groups->run, clickEdges);
        return StepGroup::kLanes * groups->run - 1;
    }
    case kOpOscRampGroup: {
        StepGroup* const groups = static_cast<StepGroup*>(step->body);
        Oscillator::RampGroups(groups, groups->run, clickEdges);
        return StepGroup::kLanes * groups->run - 1;
    }
    case kOpOscSineGroup: {
        StepGroup* const groups = static_cast<StepGroup*>(step->body);
        Oscillator::SineGroups(groups, groups->run, clickEdges);
        return StepGroup::kLanes * groups->run - 1;
    }
    case kOpFilterLowPassGroup: {
        StepGroup* const groups = static_cast<StepGroup*>(step->body);
        IIRFilter::LowPassGroups(groups, groups->run);
        return StepGroup::kLanes * groups->run - 1;
    }
    case kOpFilterHighPassGroup: {
        StepGroup* const groups = static_cast<StepGroup*>(step->body);
        IIRFilter::HighPassGroups(groups, groups->run);
        return StepGroup::kLanes * groups->run - 1;
    }
    case kOpFilterBandPassGroup: {
        StepGroup* const groups = static_cast<StepGroup*>(step->body);
        IIRFilter::BandPassGroups(groups, groups->run);
        return StepGroup::kLanes * groups->run - 1;
    }
    case kOpFilterLowPassChain:
        IIRFilter::LowPassChain(*static_cast<StepGroup*>(step->body));
        return StepGroup::kLanes - 1;
    case kOpFilterHighPassChain:
        IIRFilter::HighPassChain(*static_cast<StepGroup*>(step->body));
        return StepGroup::kLanes - 1;
    case kOpFilterBandPassChain:
        IIRFilter::BandPassChain(*static_cast<StepGroup*>(step->body));
        return StepGroup::kLanes - 1;
    default:
        return 0;
    }
}

// The steps of the mouse and the worlds, whose codes lie below the classes'
// range. The mouse's, in every network that follows the mouse, is tested
// first.
void RunMotionStep(DSPEngine& engine, const DSPEngine::structDSP_STEP* step,
                   std::uint32_t clickEdges) noexcept
{
    if (step->opcode == kOpMouse) {
        engine.mouse.DoDSP(step->output);
        return;
    }
    switch (step->opcode) {
    case kOpWorldLo: {
        const float total =
            static_cast<MOTION_OBJECTS::World*>(step->body)->DoDSPLo(step->inputs, clickEdges);
        if (step->output != nullptr)
            *step->output = total;
        break;
    }
    case kOpWorldHi:
        *step->output =
            static_cast<MOTION_OBJECTS::World*>(step->body)->DoDSPHi(step->inputs, clickEdges);
        break;
    case kOpEvoWorld:
        *step->output = static_cast<MOTION_OBJECTS::EvoWorld*>(step->body)->DoDSP(step->inputs);
        break;
    case kOpEvoWorldPremium:
        *step->output =
            static_cast<MOTION_OBJECTS::EvoWorld*>(step->body)->DoDSP_PremOn(step->inputs);
        break;
    default:
        break;
    }
}

// One sample of the program: each step in order until the end step. Every
// code this switch names lies in the classes' range, from kOpAudioSend to
// kOpInverse, so that a step of a class costs one bounds check and one jump
// through a table; the group steps, the end step and the motion steps take
// its default path in that order, each range tested once.
[[gnu::always_inline]] inline void RunSample(DSPEngine& engine, const float* inCursor,
                                             float* outCursor, std::size_t stride,
                                             std::uint32_t clickEdges) noexcept
{
    using namespace DSP_OBJECTS;
    for (const DSPEngine::structDSP_STEP* step = engine.program;; ++step) {
        switch (step->opcode) {
        case kOpAudioReceive:
            *step->output = *inCursor;
            inCursor += stride;
            break;
        case kOpAudioSend: {
            const PortTerm* t = step->inputs;
            *outCursor = EvaluatePort(t);
            outCursor += stride;
            break;
        }
        case kOpOscPulse:
            static_cast<Oscillator*>(step->body)->Pulse(step->inputs, clickEdges, step->output);
            break;
        case kOpOscRamp:
            static_cast<Oscillator*>(step->body)->Ramp(step->inputs, clickEdges, step->output);
            break;
        case kOpOscSine:
            static_cast<Oscillator*>(step->body)->Sine(step->inputs, clickEdges, step->output);
            break;
        case kOpDistortion:
            static_cast<const Distortion*>(step->body)->Process(step->inputs, step->output);
            break;
        case kOpFilterLowPass:
            static_cast<IIRFilter*>(step->body)->LowPass(step->inputs, step->output);
            break;
        case kOpFilterHighPass:
            static_cast<IIRFilter*>(step->body)->HighPass(step->inputs, step->output);
            break;
        case kOpFilterBandPass:
            static_cast<IIRFilter*>(step->body)->BandPass(step->inputs, step->output);
            break;
        case kOpSwitch:
            static_cast<Switch*>(step->body)->DoDSP(step->inputs, clickEdges);
            break;
        case kOpAMMatrix:
            static_cast<AM_Matrix*>(step->body)->DoDSP(step->inputs);
            break;
        case kOpAMMatrix1:
            static_cast<AM_Matrix*>(step->body)->DoDSP1(step->inputs);
            break;
        case kOpAMMatrix2:
            static_cast<AM_Matrix*>(step->body)->DoDSP2(step->inputs);
            break;
        case kOpInverse: {
            const float result = static_cast<const Inverse*>(step->body)->DoDSP(step->inputs);
            if (step->output != nullptr)
                *step->output = result;
            break;
        }
        case kOpGaborPacked:
            static_cast<GaborFilter*>(step->body)->DoDSPPacked(step->inputs);
            break;
        case kOpGaborScalar:
            static_cast<GaborFilter*>(step->body)->DoDSPScalar(step->inputs);
            break;
        case kOpDelay: {
            const float thru = static_cast<Delay*>(step->body)->DoDSP(step->inputs);
            if (step->output != nullptr)
                *step->output = thru;
            break;
        }
        case kOpCompressor:
            static_cast<Compressor*>(step->body)->DoDSP(step->inputs);
            break;
        case kOpCompressor1:
            static_cast<Compressor*>(step->body)->DoDSP1(step->inputs);
            break;
        case kOpCompressor2:
            static_cast<Compressor*>(step->body)->DoDSP2(step->inputs);
            break;
        case kOpResampler: {
            const float latencyMs =
                static_cast<Resampler*>(step->body)->DoDSP(step->inputs, &engine, clickEdges);
            if (step->output != nullptr)
                *step->output = latencyMs;
            break;
        }
        case kOpFFTFilter:
            static_cast<FFTFilter*>(step->body)->DoDSP(step->inputs);
            break;
        case kOpConvolver:
            static_cast<Convolver*>(step->body)->DoDSP(step->inputs);
            break;
        case kOpWaveTableOscSinc:
            static_cast<WaveTableOSC*>(step->body)->DoDSP(step->inputs, clickEdges, 0);
            break;
        case kOpWaveTableOscLinear:
            static_cast<WaveTableOSC*>(step->body)->DoDSP(step->inputs, clickEdges, 1);
            break;
        case kOpWaveTableSinc:
            static_cast<WaveTableBody*>(step->body)->DoDSP(step->inputs, 0);
            break;
        case kOpWaveTableLinear:
            static_cast<WaveTableBody*>(step->body)->DoDSP(step->inputs, 1);
            break;
        case kOpWaveTableRecSinc:
            static_cast<WaveTableBody*>(step->body)->DoDSPRec(step->inputs, 0);
            break;
        case kOpWaveTableRecLinear:
            static_cast<WaveTableBody*>(step->body)->DoDSPRec(step->inputs, 1);
            break;
        default:
            if (static_cast<unsigned>(step->opcode - kOpOscPulseGroup)
                <= kOpLastGroup - kOpOscPulseGroup)
                step += RunGroupStep(step, clickEdges);
            else if (step->opcode == kOpEnd)
                return;
            else
                RunMotionStep(engine, step, clickEdges);
            break;
        }
    }
}

} // namespace

int DSPEngine::DoSample(const float* in, float* out, int n, std::uint32_t clickEdges) noexcept
{
    const std::size_t stride = n > 0 ? static_cast<std::size_t>(n) : 0;
    // Each receive or send step moves its cursor to the same sample of the
    // next plane.
    for (std::size_t i = 0; i < stride; ++i)
        RunSample(*this, in + i, out + i, stride, clickEdges);
    return 0;
}

void DSPEngine::RunSubProgram(const structDSP_STEP* steps, const float* in, float* out,
                              std::uint32_t clickEdges) noexcept
{
    const structDSP_STEP* const outerProgram = program;
    program = steps;
    DoSample(in, out, 1, clickEdges);
    program = outerProgram;
}

int DSPEngine::SetMousePos(float x, float y) noexcept
{
    mouse.x = x;
    mouse.y = y;
    mouse.Evaluate();
    return 0;
}

int DSPEngine::SetButtonDown(int button) noexcept
{
    if (button != 0 && button != 1)
        return 0;
    const std::uint32_t mask = button == 0 ? mouse.leftMask : mouse.rightMask;
    clickWord.fetch_xor(mask, std::memory_order_relaxed);
    (button == 0 ? mouse.leftLevel : mouse.rightLevel) = 1.0f;
    mouse.Evaluate();
    return 0;
}

int DSPEngine::SetButtonUp(int button) noexcept
{
    if (button != 0 && button != 1)
        return 0;
    (button == 0 ? mouse.leftLevel : mouse.rightLevel) = 0.0f;
    mouse.Evaluate();
    return 0;
}
