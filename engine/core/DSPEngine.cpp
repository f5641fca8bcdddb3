/*
 * Plays the compiled program. DoSample calls RunSample once per sample, which walks the steps in
 * memory order and dispatches on each step's route. RunSubProgram plays another step list on the
 * same engine by swapping the program pointer for one sample. The mouse functions store position
 * and button levels and have the mapper evaluate them; a press also flips bits in the atomic
 * clickWord, and TakeClickEdges turns those flips into a bit set of the form DoSample takes as
 * clickEdges.
 */
#include "DSPEngine.h"

#include "AlignedFloats.h"
#include "DSPOpcode.h"
#include "PortEvaluation.h"
#include "StepGroup.h"
#include "StepRoute.h"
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

#include <cmath>

DSPEngine::DSPEngine() noexcept = default;

DSPEngine::~DSPEngine() = default;

// A bit is 1 in the result when it was flipped an odd number of times since the last call: 0101
// followed by 0110 gives 0011. Storing the word makes a change count once. Relaxed order is
// enough, as just the word's own value is used here.
std::uint32_t DSPEngine::TakeClickEdges() noexcept
{
    const std::uint32_t word = clickWord.load(std::memory_order_relaxed);
    const std::uint32_t edges = word ^ lastClickWord;
    lastClickWord = word;
    return edges;
}

namespace {

// A run of groups or chains (StepGroup::run) is entered at its first step
// and returns how many steps after that one it ran, for the interpreter to
// pass over.
template <void (*kRun)(StepGroup*, int)>
[[gnu::always_inline]] inline std::ptrdiff_t RunGroups(void* body) noexcept
{
    // The first group carries the length of the run, and the callee gets both.
    StepGroup* const groups = static_cast<StepGroup*>(body);
    kRun(groups, groups->run);
    // One less than the steps covered, because the loop's own ++step adds the last: a run of 2
    // returns 2 * kLanes - 1.
    return StepGroup::kLanes * groups->run - 1;
}

// The same for groups that react to clicks; the signature of kRun selects the overload.
template <void (*kRun)(StepGroup*, int, std::uint32_t)>
[[gnu::always_inline]] inline std::ptrdiff_t RunGroups(void* body,
                                                       std::uint32_t clickEdges) noexcept
{
    StepGroup* const groups = static_cast<StepGroup*>(body);
    kRun(groups, groups->run, clickEdges);
    return StepGroup::kLanes * groups->run - 1;
}

// One sample of the program: each step in order until the end step. The
// switch takes the step's route (StepRoute.h), which is always one of its
// cases, so it jumps through its table without a bounds check.
[[gnu::always_inline]] inline void RunSample(DSPEngine& engine, const float* inCursor,
                                             float* outCursor, std::size_t stride,
                                             std::uint32_t clickEdges) noexcept
{
    using namespace DSP_OBJECTS;
    using MOTION_OBJECTS::EvoWorld, MOTION_OBJECTS::World;
    // No length is checked: the walk stops at an end step, so a step list must contain one. The
    // local pointer keeps this walk in place while a body swaps engine.program through
    // RunSubProgram.
    for (const DSPEngine::structDSP_STEP* step = engine.program;; ++step) {
        switch (step->route) {
        case RouteOf(kOpEnd):
            return;
        case RouteOf(kOpMouse):
            engine.mouse.DoDSP(step->output);
            break;
        case RouteOf(kOpWorldLo): {
            // The body runs whether or not the step has an output slot; a null output merely drops
            // the result.
            const float total = static_cast<World*>(step->body)->DoDSPLo(step->inputs, clickEdges);
            if (step->output != nullptr)
                *step->output = total;
            break;
        }
        // Stored without a null test, so a step with this opcode must have an output slot. The
        // same holds for the other direct stores below.
        case RouteOf(kOpWorldHi):
            *step->output = static_cast<World*>(step->body)->DoDSPHi(step->inputs, clickEdges);
            break;
        case RouteOf(kOpEvoWorld):
            *step->output = static_cast<EvoWorld*>(step->body)->DoDSP(step->inputs);
            break;
        case RouteOf(kOpEvoWorldPremium):
            *step->output = static_cast<EvoWorld*>(step->body)->DoDSP_PremOn(step->inputs);
            break;
        // The order of the receive steps decides the plane: with 64 samples per plane, sample 3 is
        // in[3] for the first such step and in[67] for the second.
        case RouteOf(kOpAudioReceive):
            *step->output = *inCursor;
            inCursor += stride;
            break;
        // Replaces what the buffer holds and does not mix into it; the order of the send steps
        // picks the plane.
        case RouteOf(kOpAudioSend): {
            const PortTerm* t = step->inputs;
            *outCursor = EvaluatePort(t);
            outCursor += stride;
            break;
        }
        case RouteOf(kOpOscPulse):
            static_cast<Oscillator*>(step->body)->Pulse(step->inputs, clickEdges, step->output);
            break;
        case RouteOf(kOpOscRamp):
            static_cast<Oscillator*>(step->body)->Ramp(step->inputs, clickEdges, step->output);
            break;
        case RouteOf(kOpOscSine):
            static_cast<Oscillator*>(step->body)->Sine(step->inputs, clickEdges, step->output);
            break;
        case RouteOf(kOpDistortion):
            static_cast<const Distortion*>(step->body)->Process(step->inputs, step->output);
            break;
        case RouteOf(kOpFilterLowPass):
            static_cast<IIRFilter*>(step->body)->LowPass(step->inputs, step->output);
            break;
        case RouteOf(kOpFilterHighPass):
            static_cast<IIRFilter*>(step->body)->HighPass(step->inputs, step->output);
            break;
        case RouteOf(kOpFilterBandPass):
            static_cast<IIRFilter*>(step->body)->BandPass(step->inputs, step->output);
            break;
        // This case and several below pass no output pointer, so step->output plays no part for
        // them in this loop.
        case RouteOf(kOpSwitch):
            static_cast<Switch*>(step->body)->DoDSP(step->inputs, clickEdges);
            break;
        // The opcode picks among three methods of one body type, so the choice is made when the
        // program is built and not on each sample.
        case RouteOf(kOpAMMatrix):
            static_cast<AM_Matrix*>(step->body)->DoDSP(step->inputs);
            break;
        case RouteOf(kOpAMMatrix1):
            static_cast<AM_Matrix*>(step->body)->DoDSP1(step->inputs);
            break;
        case RouteOf(kOpAMMatrix2):
            static_cast<AM_Matrix*>(step->body)->DoDSP2(step->inputs);
            break;
        case RouteOf(kOpInverse): {
            const float result = static_cast<const Inverse*>(step->body)->DoDSP(step->inputs);
            if (step->output != nullptr)
                *step->output = result;
            break;
        }
        case RouteOf(kOpGaborPacked):
            static_cast<GaborFilter*>(step->body)->DoDSPPacked(step->inputs);
            break;
        case RouteOf(kOpGaborScalar):
            static_cast<GaborFilter*>(step->body)->DoDSPScalar(step->inputs);
            break;
        case RouteOf(kOpDelay): {
            const float thru = static_cast<Delay*>(step->body)->DoDSP(step->inputs);
            if (step->output != nullptr)
                *step->output = thru;
            break;
        }
        case RouteOf(kOpCompressor):
            static_cast<Compressor*>(step->body)->DoDSP(step->inputs);
            break;
        case RouteOf(kOpCompressor1):
            static_cast<Compressor*>(step->body)->DoDSP1(step->inputs);
            break;
        case RouteOf(kOpCompressor2):
            static_cast<Compressor*>(step->body)->DoDSP2(step->inputs);
            break;
        case RouteOf(kOpResampler): {
            // This body is handed the engine itself, through which RunSubProgram can be reached
            // for an inner program.
            const float latencyMs =
                static_cast<Resampler*>(step->body)->DoDSP(step->inputs, &engine, clickEdges);
            if (step->output != nullptr)
                *step->output = latencyMs;
            break;
        }
        case RouteOf(kOpFFTFilter):
            static_cast<FFTFilter*>(step->body)->DoDSP(step->inputs);
            break;
        case RouteOf(kOpConvolver):
            static_cast<Convolver*>(step->body)->DoDSP(step->inputs);
            break;
        // In the wave table cases the last argument follows the opcode: 0 for Sinc, 1 for Linear.
        case RouteOf(kOpWaveTableOscSinc):
            static_cast<WaveTableOSC*>(step->body)->DoDSP(step->inputs, clickEdges, 0);
            break;
        case RouteOf(kOpWaveTableOscLinear):
            static_cast<WaveTableOSC*>(step->body)->DoDSP(step->inputs, clickEdges, 1);
            break;
        case RouteOf(kOpWaveTableSinc):
            static_cast<WaveTableBody*>(step->body)->DoDSP(step->inputs, 0);
            break;
        case RouteOf(kOpWaveTableLinear):
            static_cast<WaveTableBody*>(step->body)->DoDSP(step->inputs, 1);
            break;
        case RouteOf(kOpWaveTableRecSinc):
            static_cast<WaveTableBody*>(step->body)->DoDSPRec(step->inputs, 0);
            break;
        case RouteOf(kOpWaveTableRecLinear):
            static_cast<WaveTableBody*>(step->body)->DoDSPRec(step->inputs, 1);
            break;
        // The first step does the work of the whole run; the added count lands on the run's last
        // step, and ++step then leaves it.
        case RouteOf(kOpOscPulseGroup):
            step += RunGroups<&Oscillator::PulseGroups>(step->body, clickEdges);
            break;
        case RouteOf(kOpOscRampGroup):
            step += RunGroups<&Oscillator::RampGroups>(step->body, clickEdges);
            break;
        case RouteOf(kOpOscSineGroup):
            step += RunGroups<&Oscillator::SineGroups>(step->body, clickEdges);
            break;
        case RouteOf(kOpFilterLowPassGroup):
            step += RunGroups<&IIRFilter::LowPassGroups>(step->body);
            break;
        case RouteOf(kOpFilterHighPassGroup):
            step += RunGroups<&IIRFilter::HighPassGroups>(step->body);
            break;
        case RouteOf(kOpFilterBandPassGroup):
            step += RunGroups<&IIRFilter::BandPassGroups>(step->body);
            break;
        case RouteOf(kOpFilterLowPassChain):
            step += RunGroups<&IIRFilter::LowPassChains>(step->body);
            break;
        case RouteOf(kOpFilterHighPassChain):
            step += RunGroups<&IIRFilter::HighPassChains>(step->body);
            break;
        case RouteOf(kOpFilterBandPassChain):
            step += RunGroups<&IIRFilter::BandPassChains>(step->body);
            break;
        case kRouteSkip:
            break;
        // Reaching this is undefined behaviour, so a new opcode needs its case here before it is
        // built into a program.
        default:
            __builtin_unreachable();
        }
    }
}

} // namespace

// The buffers are planar, with n samples per plane. An n of 0 or less runs nothing and still
// returns 0. The same clickEdges reach each sample of the call.
int DSPEngine::DoSample(const float* in, float* out, int n, std::uint32_t clickEdges) noexcept
{
    // A negative n converted directly would become a huge count.
    const std::size_t stride = n > 0 ? static_cast<std::size_t>(n) : 0;
    // Each receive or send step moves its cursor to the same sample of the
    // next plane.
    for (std::size_t i = 0; i < stride; ++i)
        RunSample(*this, in + i, out + i, stride, clickEdges);
    return 0;
}

// Runs one sample with a stride of 1, so in and out hold one float per receive or send step, side
// by side. The outer pointer is kept on the stack, which lets inner programs nest. The list has to
// reach an end step, such as the one CompileProgram puts after each level.
void DSPEngine::RunSubProgram(const structDSP_STEP* steps, const float* in, float* out,
                              std::uint32_t clickEdges) noexcept
{
    const structDSP_STEP* const outerProgram = program;
    program = steps;
    DoSample(in, out, 1, clickEdges);
    program = outerProgram;
}

namespace {

// A position is a point of the picture, 0..1 on each axis: a caller's point
// beyond it is held at its edge, and a coordinate that is not a number
// leaves the last one as it was. The networks map the pointer linearly into
// frequencies, resonances and gains that are sound only over the picture.
float OnPicture(float v, float last) noexcept
{
    // Tested first because a NaN fails both comparisons below and would come through unchanged.
    if (std::isnan(v))
        return last;
    // 1.3 becomes 1 and -0.2 becomes 0; infinities are held at the edges too.
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

int DSPEngine::SetMousePos(float x, float y) noexcept
{
    mouse.x = OnPicture(x, mouse.x);
    mouse.y = OnPicture(y, mouse.y);
    // Runs after both coordinates are stored, so it works on the new point and not on a mix of old
    // and new.
    mouse.Evaluate();
    return 0;
}

int DSPEngine::SetButtonDown(int button) noexcept
{
    // Other button numbers change nothing and still return 0.
    if (button != 0 && button != 1)
        return 0;
    const std::uint32_t mask = button == 0 ? mouse.leftMask : mouse.rightMask;
    // A press flips the button's bits and does not set them, so the next press changes the word
    // again. With mask 0011 a word of 0001 becomes 0010, and TakeClickEdges, having last seen
    // 0001, reports 0011.
    clickWord.fetch_xor(mask, std::memory_order_relaxed);
    (button == 0 ? mouse.leftLevel : mouse.rightLevel) = 1.0f;
    mouse.Evaluate();
    return 0;
}

// A release changes the level and leaves clickWord alone, so it yields no click edge.
int DSPEngine::SetButtonUp(int button) noexcept
{
    if (button != 0 && button != 1)
        return 0;
    (button == 0 ? mouse.leftLevel : mouse.rightLevel) = 0.0f;
    mouse.Evaluate();
    return 0;
}
