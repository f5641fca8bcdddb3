/*
 * Turns the world's properties and its collected children into an EvoWorld record and the single
 * step that runs it. Children arrive through AppendChild; AllocateOutputs then checks them, sizes
 * the record and assigns output slots, and BindInputs uses those slots to connect the record, set
 * up the genes and collect the inputs. AllocateOutputs must therefore succeed before BindInputs
 * runs. ReleaseDSP drops the record but keeps the child lists, so the same children serve the next
 * preparation.
 */
#include "co_EvoWorld.h"

#include "EvoWorld.h"
#include "co_BookShelf.h"
#include "co_EvoGrain.h"
#include "co_FreqBand.h"
#include "engine/core/DSPBuildContext.h"
#include "engine/core/DSPOpcode.h"
#include "engine/core/EngineErrors.h"
#include "engine/core/ProcessingBody.h"

#include <new>

namespace MOTION_OBJECTS {

namespace {

// Shared by MIN and MAX of all five genes; nothing here checks that MIN lies below MAX.
constexpr FloatRange kGeneBounds = Between(-1e9f, 1e9f);
constexpr IntRange kGeneLevels = Between(0, 100000);
constexpr FloatRange kGeneSmoothing = Between(0.0f, 100.0f);

} // namespace

co_EvoWorld::co_EvoWorld()
{
    className = L"EVO_WORLD";
    role = kObjectParent;
    category = kCategoryOther;
    AddPropFloatDefault(kInterval, kPropFloat, kRoleParameter4, L"INTERVAL", Between(10.0f, 500.0f),
                        10.0f);
    AddPropFloatDefault(kInitialTime, kPropFloat, kRoleParameter4, L"INITIAL_TIME",
                        Between(0.0f, 500.0f), 0.0f);
    // RELEASE, SENSITIVITY and SOURCE are inputs collected in BindInputs, while the parameters are
    // read once during preparation.
    AddProp(kRelease, kPropFloat, kRoleInput, L"RELEASE");
    AddProp(kSensitivity, kPropFloat, kRoleInput, L"SENSITIVITY");
    AddPropFloatDefault(kMaxGain, kPropFloat, kRoleParameter4, L"MAX_GAIN", Between(0.0f, 30.0f),
                        0.0f);
    AddPropFloatDefault(kPremium, kPropFloat, kRoleParameter4, L"PREMIUM", Between(0.0f, 100.0f),
                        1.0f);
    AddPropFloatDefault(kPremiumDecay, kPropFloat, kRoleParameter4, L"PREMIUM_DECAY",
                        Between(0.0f, 2000.0f), 10.0f);
    AddProp(kSource, kPropFloat, kRoleInput, L"SOURCE");
    AddProp(kOut, kPropFloat, kRoleOutput, L"OUT");
    AddProp(kDelaySrcOut, kPropFloat, kRoleOutput, L"DELAY_SRC_OUT");

    // BindInputs computes the gene property indices instead of naming them, so these five groups
    // must keep the same length and the same inner order as the enum.
    AddPropFloatDefault(kXSmooth, kPropFloat, kRoleParameter4, L"X_SMOOTH", kGeneSmoothing, 0.0f);
    AddPropFloatDefault(kXMin, kPropFloat, kRoleParameter4, L"X_MIN", kGeneBounds, 0.0f);
    AddPropFloatDefault(kXMax, kPropFloat, kRoleParameter4, L"X_MAX", kGeneBounds, 0.0f);
    AddPropIntDefault(kXReso, kPropInt, kRoleParameter4, L"X_RESO", kGeneLevels, 1);

    AddPropFloatDefault(kYSmooth, kPropFloat, kRoleParameter4, L"Y_SMOOTH", kGeneSmoothing, 0.0f);
    AddPropFloatDefault(kYMin, kPropFloat, kRoleParameter4, L"Y_MIN", kGeneBounds, 0.0f);
    AddPropFloatDefault(kYMax, kPropFloat, kRoleParameter4, L"Y_MAX", kGeneBounds, 0.0f);
    AddPropIntDefault(kYReso, kPropInt, kRoleParameter4, L"Y_RESO", kGeneLevels, 1);

    AddPropFloatDefault(kSpdXSmooth, kPropFloat, kRoleParameter4, L"SPD_X_SMOOTH", kGeneSmoothing,
                        0.0f);
    AddPropFloatDefault(kSpdXMin, kPropFloat, kRoleParameter4, L"SPD_X_MIN", kGeneBounds, 0.0f);
    AddPropFloatDefault(kSpdXMax, kPropFloat, kRoleParameter4, L"SPD_X_MAX", kGeneBounds, 0.0f);
    AddPropIntDefault(kSpdXReso, kPropInt, kRoleParameter4, L"SPD_X_RESO", kGeneLevels, 1);

    AddPropFloatDefault(kSpdYSmooth, kPropFloat, kRoleParameter4, L"SPD_Y_SMOOTH", kGeneSmoothing,
                        0.0f);
    AddPropFloatDefault(kSpdYMin, kPropFloat, kRoleParameter4, L"SPD_Y_MIN", kGeneBounds, 0.0f);
    AddPropFloatDefault(kSpdYMax, kPropFloat, kRoleParameter4, L"SPD_Y_MAX", kGeneBounds, 0.0f);
    AddPropIntDefault(kSpdYReso, kPropInt, kRoleParameter4, L"SPD_Y_RESO", kGeneLevels, 1);

    AddPropFloatDefault(kAmpSmooth, kPropFloat, kRoleParameter4, L"AMP_SMOOTH", kGeneSmoothing,
                        0.0f);
    AddPropFloatDefault(kAmpMin, kPropFloat, kRoleParameter4, L"AMP_MIN", kGeneBounds, 0.0f);
    AddPropFloatDefault(kAmpMax, kPropFloat, kRoleParameter4, L"AMP_MAX", kGeneBounds, 0.0f);
    AddPropIntDefault(kAmpReso, kPropInt, kRoleParameter4, L"AMP_RESO", kGeneLevels, 1);
}

// Defined here because the header only forward-declares EvoWorld, and unique_ptr needs the
// complete type to delete it.
co_EvoWorld::~co_EvoWorld() = default;

CalcObject* co_EvoWorld::CreateInstance() const
{
    return new (std::nothrow) co_EvoWorld();
}

// The child's class decides where it goes. A null child fails every cast and ends in the same
// error as a foreign class.
int co_EvoWorld::AppendChild(CalcObject* child)
{
    if (auto* grain = dynamic_cast<co_EvoGrain*>(child)) {
        grains.push_back(grain);
        return 0;
    }
    if (auto* band = dynamic_cast<co_FreqBand*>(child)) {
        bands.push_back(band);
        return 0;
    }
    if (auto* shelf = dynamic_cast<co_BookShelf*>(child)) {
        // A replaced shelf is merely forgotten, not deleted, since the object manager owns it.
        bookShelf = shelf;
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

int co_EvoWorld::AllocateOutputs(DSPBuildContext& context)
{
    if (!AreValuesReady())
        return SetErrorMessage(kErrValueNotSet);
    // The bands' own AllocateOutputs checks nothing, so their missing values have to be caught
    // here before SetupBand reads them.
    for (const co_FreqBand* band : bands)
        if (!band->AreValuesReady())
            return SetErrorMessage(kErrValueNotSet);
    // From here on a failure leaves a partly built record in place, which ReleaseDSP frees.
    if (MakeBody(world) != 0)
        return -1;
    if (bands.empty() || grains.empty())
        return SetErrorMessage(kErrNoChildren);

    EvoWorldShape shape{};
    shape.grains = static_cast<int>(grains.size());
    shape.bands = static_cast<int>(bands.size());
    // The shelf is optional; without one its size is 0 and the threshold below is a mere
    // placeholder.
    shape.shelfSize = bookShelf != nullptr ? bookShelf->GetInt(co_BookShelf::kSize) : 0;
    shape.samplingRate = context.samplingRate;
    shape.intervalMs = GetFloat(kInterval);
    shape.initialTimeMs = GetFloat(kInitialTime);
    shape.maxGainDb = GetFloat(kMaxGain);
    shape.premium = GetFloat(kPremium);
    shape.premiumDecayMs = GetFloat(kPremiumDecay);
    shape.shelfThresholdDb = bookShelf != nullptr ? bookShelf->GetFloat(co_BookShelf::kThreshold)
                                                  : 0.0f;
    // Has to precede SetupBand and the slot assignment, which rely on the record's bands and its
    // rowStride.
    if (world->Allocate(shape) != 0)
        return -1;
    for (int b = 0; b < shape.bands; ++b) {
        const co_FreqBand& band = *bands[static_cast<std::size_t>(b)];
        if (world->SetupBand(b, band.GetFloat(co_FreqBand::kFreq),
                             band.GetFloat(co_FreqBand::kWidth),
                             band.GetFloat(co_FreqBand::kWeight))
            != 0)
            return -1;
    }

    // Each output gets a block of its own, because BindInputs passes on only the first
    // individual's cell of each block. Mixing the outputs of one individual together would break
    // that layout.
    BindGrainOutputs(co_EvoGrain::kPosX, context, 0);
    BindGrainOutputs(co_EvoGrain::kPosY, context, 0);
    BindGrainOutputs(co_EvoGrain::kAmp, context, 0);
    // The EVAL block goes on past the individuals: its further columns hold
    // the stored gene sets' levels.
    BindGrainOutputs(co_EvoGrain::kEval, context, world->rowStride);
    SetSlot(kDelaySrcOut, context.TakeSlot());
    const int out = SetSlot(kOut, context.TakeSlot());
    // The choice between the two opcodes is made once per preparation, and only a premiumGain of
    // exactly 0 selects the plain step.
    const int opcode = world->premiumGain == 0.0f ? kOpEvoWorld : kOpEvoWorldPremium;
    return AddStep(context, opcode, world.get(), out);
}

void co_EvoWorld::BindGrainOutputs(int prop, DSPBuildContext& context, int reserve)
{
    context.AlignSlots();
    for (co_EvoGrain* grain : grains)
        grain->SetSlot(prop, context.TakeSlot());
    // The slots past the individuals are skipped so that no later output lands in them. With 5
    // individuals and a reserve of 8, nextSlot moves on by 3; a reserve of 0 adds nothing.
    const int g = static_cast<int>(grains.size());
    if (reserve > g)
        context.nextSlot += reserve - g;
}

int co_EvoWorld::BindInputs(DSPBuildContext& context)
{
    // There is a first individual because AllocateOutputs refuses an empty list. Its slots mark
    // the start of each block.
    const co_EvoGrain& first = *grains.front();
    world->BindCells(context.Cell(first.GetSlot(co_EvoGrain::kPosX)),
                     context.Cell(first.GetSlot(co_EvoGrain::kPosY)),
                     context.Cell(first.GetSlot(co_EvoGrain::kAmp)),
                     context.Cell(first.GetSlot(co_EvoGrain::kEval)),
                     context.Cell(GetSlot(kDelaySrcOut)));
    // Each gene's properties stand in the order SMOOTH, MIN, MAX, RESO.
    constexpr int kPropsPerGene = kYSmooth - kXSmooth;
    // The stride is 14 - 10 = 4. For gene 1, Y, smooth becomes 14, so RESO is read from 17, MIN
    // from 15, MAX from 16 and SMOOTH from 14 itself.
    for (int gene = 0; gene < kGeneCount; ++gene) {
        const int smooth = kXSmooth + gene * kPropsPerGene;
        if (world->SetupGene(gene, GetInt(smooth + 3), GetFloat(smooth + 1), GetFloat(smooth + 2),
                             GetFloat(smooth))
            != 0)
            return -1;
    }
    // Comes after the loop so that every gene has its range and levels before any starting value
    // is drawn.
    world->DrawStartingGenes();

    // Inputs are collected as one FEEDBACK per individual in append order, then SOURCE,
    // SENSITIVITY and RELEASE. Linking waits until all of them are in; a negative result from any
    // one ends the pass.
    for (co_EvoGrain* grain : grains)
        if (CollectChildConnections(context, grain, co_EvoGrain::kFeedback) < 0)
            return -1;
    if (CollectConnections(context, kSource) < 0 || CollectConnections(context, kSensitivity) < 0
        || CollectConnections(context, kRelease) < 0)
        return -1;
    return LinkStepInputs(context);
}

int co_EvoWorld::ReleaseDSP()
{
    // Resetting an empty pointer does nothing, so this also works before preparation or when
    // called twice.
    world.reset();
    return 0;
}

} // namespace MOTION_OBJECTS
