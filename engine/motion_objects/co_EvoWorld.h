#pragma once
// "EVO_WORLD": the evolutionary world. It breeds a population of
// individuals ("EVO_GRAIN") towards the target signal SOURCE: it analyses
// every individual's sound and the target in its frequency bands
// ("FREQ_BAND"), scores the individuals once every INTERVAL, makes the
// winner audible on OUT, keeps good gene sets on its book shelf
// ("BOOKSHELF") and gives silent individuals new genes. The world never
// owns its children; every object belongs to the object manager.

#include "engine/core/CalcObject.h"

#include <memory>
#include <vector>

namespace MOTION_OBJECTS {

class co_BookShelf;
class co_EvoGrain;
class co_FreqBand;
class EvoWorld;

class co_EvoWorld : public CalcObjectParent {
public:
    // Each of the five genes X, Y, SPD_X, SPD_Y and AMP has its SMOOTH,
    // MIN, MAX and RESO, in that order.
    enum Prop : int {
        kInterval,
        kInitialTime,
        kRelease,
        kSensitivity,
        kMaxGain,
        kPremium,
        kPremiumDecay,
        kSource,
        kOut,
        kDelaySrcOut,
        kXSmooth,
        kXMin,
        kXMax,
        kXReso,
        kYSmooth,
        kYMin,
        kYMax,
        kYReso,
        kSpdXSmooth,
        kSpdXMin,
        kSpdXMax,
        kSpdXReso,
        kSpdYSmooth,
        kSpdYMin,
        kSpdYMax,
        kSpdYReso,
        kAmpSmooth,
        kAmpMin,
        kAmpMax,
        kAmpReso,
    };

    co_EvoWorld();
    ~co_EvoWorld() override;
    CalcObject* CreateInstance() const override;
    // Takes individuals and bands without limit; a later book shelf
    // replaces an earlier one.
    int AppendChild(CalcObject* child) override;
    int AllocateOutputs(DSPBuildContext& context) override;
    int BindInputs(DSPBuildContext& context) override;
    // Frees the state, whole or half-built; the world can be prepared again.
    int ReleaseDSP() override;

private:
    // Gives the output `prop` of every individual a slot, consecutive from
    // a multiple of four, and leaves room for `reserve` slots in all.
    void BindGrainOutputs(int prop, DSPBuildContext& context, int reserve);

    // In append order, which gives the individual's and the band's index.
    std::vector<co_EvoGrain*> grains;
    co_BookShelf* bookShelf = nullptr;
    std::vector<co_FreqBand*> bands;
    // Built by AllocateOutputs, run by the step, freed by ReleaseDSP.
    std::unique_ptr<EvoWorld> world;
};

} // namespace MOTION_OBJECTS
