// The engine's classes in class-index order: the position of a prototype
// here is the class index that clients use.

#include "ClassRegistry.h"

#include "co_MouseClick.h"
#include "co_MouseGaussianCoord.h"
#include "co_MouseLinerCoord.h"
#include "co_MouseLogCoord.h"
#include "engine/dsp_objects/co_AM_Carrier.h"
#include "engine/dsp_objects/co_AM_Matrix.h"
#include "engine/dsp_objects/co_AM_Modulator.h"
#include "engine/dsp_objects/co_AudioReceive.h"
#include "engine/dsp_objects/co_AudioSend.h"
#include "engine/dsp_objects/co_AutoWaveReader.h"
#include "engine/dsp_objects/co_Compressor.h"
#include "engine/dsp_objects/co_CompressorElement.h"
#include "engine/dsp_objects/co_Convolver.h"
#include "engine/dsp_objects/co_ConvolverElement.h"
#include "engine/dsp_objects/co_Delay.h"
#include "engine/dsp_objects/co_DelayTap.h"
#include "engine/dsp_objects/co_DelayTapCon.h"
#include "engine/dsp_objects/co_Distortion.h"
#include "engine/dsp_objects/co_FFTElement.h"
#include "engine/dsp_objects/co_FFTFilter.h"
#include "engine/dsp_objects/co_GaborElement.h"
#include "engine/dsp_objects/co_GaborFilter.h"
#include "engine/dsp_objects/co_IIRFilter.h"
#include "engine/dsp_objects/co_Inverse.h"
#include "engine/dsp_objects/co_Oscillator.h"
#include "engine/dsp_objects/co_RS_Entrance.h"
#include "engine/dsp_objects/co_RS_Exit.h"
#include "engine/dsp_objects/co_Resampler.h"
#include "engine/dsp_objects/co_Switch.h"
#include "engine/dsp_objects/co_SwitchElement.h"
#include "engine/dsp_objects/co_WaveReader.h"
#include "engine/dsp_objects/co_WaveTable.h"
#include "engine/dsp_objects/co_WaveTableOSC.h"
#include "engine/dsp_objects/co_WaveTableOSC_Out.h"
#include "engine/dsp_objects/co_WaveTable_Rec.h"
#include "engine/motion_objects/co_AcceleratorZone.h"
#include "engine/motion_objects/co_BookShelf.h"
#include "engine/motion_objects/co_EvoGrain.h"
#include "engine/motion_objects/co_EvoWorld.h"
#include "engine/motion_objects/co_FreqBand.h"
#include "engine/motion_objects/co_Grain.h"
#include "engine/motion_objects/co_HiWorld.h"
#include "engine/motion_objects/co_LoWorld.h"
#include "engine/motion_objects/co_Nozzle.h"
#include "engine/motion_objects/co_ReflectorZone.h"
#include "engine/motion_objects/co_Sensor.h"
#include "engine/motion_objects/co_TeleportZone.h"

namespace {

// Builds one prototype per class index, counting from 0 at the first push_back. Inserting,
// removing or swapping a line shifts the index of what follows, so an existing client would get a
// different class without any compile error. If an allocation throws, the vector frees the
// prototypes made so far.
std::vector<std::unique_ptr<CalcObject>> MakePrototypes()
{
    using namespace DSP_OBJECTS;
    using namespace MOTION_OBJECTS;
    using namespace UI_OBJECTS;
    std::vector<std::unique_ptr<CalcObject>> p;
    // Matches the 51 push_backs below, indices 0 to 50. A wrong number would cost a reallocation
    // or some spare room but would not change an index.
    p.reserve(51);
    p.push_back(std::make_unique<co_LoWorld>());
    // One class can fill several indices, told apart by the constructor argument: this one takes
    // 1, 2 and 3.
    p.push_back(std::make_unique<co_AcceleratorZone>(kZoneOneTime));
    p.push_back(std::make_unique<co_AcceleratorZone>(kZoneContinuous));
    p.push_back(std::make_unique<co_AcceleratorZone>(kZonePeriodic));
    // The reflector and teleport zones have no continuous variant, so their periodic form sits one
    // index after the one-time form (4 and 5, 6 and 7), while for the accelerator it sits two
    // after (1 and 3). An index cannot be computed from the zone kind by one common offset.
    p.push_back(std::make_unique<co_ReflectorZone>(kZoneOneTime));
    p.push_back(std::make_unique<co_ReflectorZone>(kZonePeriodic));
    p.push_back(std::make_unique<co_TeleportZone>(kZoneOneTime));
    p.push_back(std::make_unique<co_TeleportZone>(kZonePeriodic));
    p.push_back(std::make_unique<co_Grain>());
    p.push_back(std::make_unique<co_Nozzle>());
    p.push_back(std::make_unique<co_Sensor>());
    p.push_back(std::make_unique<co_AudioSend>());
    p.push_back(std::make_unique<co_AudioReceive>());
    p.push_back(std::make_unique<co_Distortion>());
    // The four mouse classes take indices 14 to 17.
    p.push_back(std::make_unique<co_MouseClick>());
    p.push_back(std::make_unique<co_MouseGaussianCoord>());
    p.push_back(std::make_unique<co_MouseLinerCoord>());
    p.push_back(std::make_unique<co_MouseLogCoord>());
    p.push_back(std::make_unique<co_Oscillator>());
    p.push_back(std::make_unique<co_Delay>());
    p.push_back(std::make_unique<co_DelayTap>());
    p.push_back(std::make_unique<co_DelayTapCon>());
    p.push_back(std::make_unique<co_WaveTableOSC>());
    p.push_back(std::make_unique<co_WaveTableOSC_Out>());
    p.push_back(std::make_unique<co_WaveTable>());
    p.push_back(std::make_unique<co_WaveTable_Rec>());
    p.push_back(std::make_unique<co_WaveReader>());
    p.push_back(std::make_unique<co_AutoWaveReader>());
    p.push_back(std::make_unique<co_IIRFilter>());
    // Index 29, far from co_LoWorld at 0: the sequence does not follow subject, so regrouping
    // related classes for tidiness would renumber them.
    p.push_back(std::make_unique<co_HiWorld>());
    p.push_back(std::make_unique<co_GaborFilter>());
    p.push_back(std::make_unique<co_GaborElement>());
    p.push_back(std::make_unique<co_FFTFilter>());
    p.push_back(std::make_unique<co_FFTElement>());
    p.push_back(std::make_unique<co_EvoWorld>());
    p.push_back(std::make_unique<co_EvoGrain>());
    p.push_back(std::make_unique<co_BookShelf>());
    p.push_back(std::make_unique<co_FreqBand>());
    p.push_back(std::make_unique<co_Switch>());
    p.push_back(std::make_unique<co_SwitchElement>());
    p.push_back(std::make_unique<co_Resampler>());
    p.push_back(std::make_unique<co_RS_Entrance>());
    p.push_back(std::make_unique<co_RS_Exit>());
    p.push_back(std::make_unique<co_Convolver>());
    p.push_back(std::make_unique<co_ConvolverElement>());
    p.push_back(std::make_unique<co_Compressor>());
    p.push_back(std::make_unique<co_CompressorElement>());
    p.push_back(std::make_unique<co_AM_Matrix>());
    p.push_back(std::make_unique<co_AM_Carrier>());
    p.push_back(std::make_unique<co_AM_Modulator>());
    // Index 50, the last. A class added after this line gets 51 and leaves the existing indices as
    // they are.
    p.push_back(std::make_unique<co_Inverse>());
    return p;
}

} // namespace

// Fills the registry once; a repeated call finds prototypes present and returns 0 without adding
// duplicates. Failure to allocate reaches the caller as an exception, not as a return value.
int ClassRegistry::RegisterClasses()
{
    if (!prototypes.empty())
        return 0;
    // All prototypes are made before any is entered, so a failed
    // allocation leaves the registry empty rather than partly filled.
    std::vector<std::unique_ptr<CalcObject>> made = MakePrototypes();
    try {
        prototypes.reserve(made.size());
        // Walks the vector front to back, handing over ownership one prototype at a time, so the
        // order set in MakePrototypes carries over. After an exception, those not yet handed over
        // are still owned by the local vector and freed with it.
        for (std::unique_ptr<CalcObject>& prototype : made)
            RegisterClass(std::move(prototype));
    } catch (...) {
        // The guard at the top looks at prototypes alone. Were a partial list left here, the next
        // call would take it for a complete registry and return 0; emptied, it can start again
        // from index 0.
        prototypes.clear();
        // Cleared along with the prototypes so that no name outlives its class and a later attempt
        // starts with both containers empty.
        names.clear();
        throw;
    }
    return 0;
}
