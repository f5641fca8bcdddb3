/*
 * Builds the single step that plays a wave table for all its readers, with the table itself coming
 * from BuildTable. AllocateOutputs checks the source and the readers' values, creates and fills
 * the body, then assigns the output slots and adds the step. BindInputs needs that body and those
 * slots to set the output cell and collect the ports. Both passes take the auto readers before the
 * plain ones, the order in which the body indexes cells and ports.
 */
#include "co_AbstractWaveTable.h"

#include "WaveTableBody.h"
#include "co_AutoWaveReader.h"
#include "co_WaveReader.h"
#include "engine/core/AlignedFloats.h"
#include "engine/core/DSPBuildContext.h"
#include "engine/core/EngineErrors.h"
#include "engine/core/ProcessingBody.h"

#include <new>

namespace DSP_OBJECTS {

co_AbstractWaveTable::~co_AbstractWaveTable() = default;

int co_AbstractWaveTable::CheckSource(DSPBuildContext&)
{
    return 0;
}

int co_AbstractWaveTable::BindSource(DSPBuildContext&)
{
    return 0;
}

int co_AbstractWaveTable::AllocateOutputs(DSPBuildContext& context)
{
    if (CheckSource(context) < 0)
        return -1;
    for (const co_AutoWaveReader* reader : autoReaders)
        if (!reader->AreValuesReady())
            return SetErrorMessage(kErrValueNotSet);
    for (const co_WaveReader* reader : readers)
        if (!reader->AreValuesReady())
            return SetErrorMessage(kErrValueNotSet);

    if (MakeBody(body) != 0)
        return -1;
    // Must precede the lines below, which derive the float length from lengthInt and the start
    // positions from samplesPerMs; both are 0 in a new body.
    if (BuildTable(context) < 0)
        return -1;
    body->length = static_cast<float>(body->lengthInt);
    body->sinc = context.engine->sinc;
    const int autoCount = static_cast<int>(autoReaders.size());
    body->autoReaderCount = autoCount;
    body->readerCount = autoCount + static_cast<int>(readers.size());

    if (autoCount > 0) {
        // Plain readers get no entry here, since their position arrives through a port on every
        // sample.
        body->phases = AllocAlignedFloats(static_cast<std::size_t>(autoCount));
        if (body->phases == nullptr)
            return SetErrorMessage(kErrInternal);
        for (int k = 0; k < autoCount; ++k) {
            // Turns the initial position from milliseconds into table samples: at 48 samples per
            // ms, 10 becomes 480.
            const float p = autoReaders[static_cast<std::size_t>(k)]->GetFloat(
                                co_AutoWaveReader::kInitialPos)
                            * body->samplesPerMs;
            // Written so that a position that is not a number fails too.
            if (!(p > 0.0f && p < body->length))
                return SetErrorMessage(kErrOutOfRange);
            body->phases[k] = p;
        }
    }

    const int firstSlot = AssignReaderSlots(context);
    // Without this stop, BindInputs would call front() on an empty reader list.
    if (body->readerCount == 0)
        return SetErrorMessage(kErrInternal);
    return AddStep(context, opcode, body.get(), firstSlot);
}

// The auto readers' outputs start a group of four and the plain readers'
// follow without a gap, so all R cells are consecutive in reader order.
// Returns the first reader's slot, or -1 when there is no reader.
int co_AbstractWaveTable::AssignReaderSlots(DSPBuildContext& context)
{
    int first = -1;
    if (!autoReaders.empty())
        context.AlignSlots();
    for (co_AutoWaveReader* reader : autoReaders) {
        const int slot = reader->SetSlot(co_AutoWaveReader::kOutput, context.TakeSlot());
        if (first < 0)
            first = slot;
    }
    // With 3 auto readers and 2 plain ones, the plain readers take cells 3 and 4 counted from the
    // first, which is where the body's second read loop starts.
    for (co_WaveReader* reader : readers) {
        const int slot = reader->SetSlot(co_WaveReader::kOutput, context.TakeSlot());
        if (first < 0)
            first = slot;
    }
    return first;
}

int co_AbstractWaveTable::BindInputs(DSPBuildContext& context)
{
    // Ports in the order the WaveTableBody bodies reads them.
    const int firstSlot = autoReaders.empty()
                              ? readers.front()->GetSlot(co_WaveReader::kOutput)
                              : autoReaders.front()->GetSlot(co_AutoWaveReader::kOutput);
    body->outputs = context.Cell(firstSlot);
    // Comes before the readers' ports because the recording body evaluates its INPUT first and
    // then goes on to the SPEED and POSITION terms; ports collected later than this would shift
    // what each reader receives.
    if (BindSource(context) < 0)
        return -1;
    for (co_AutoWaveReader* reader : autoReaders)
        if (CollectChildConnections(context, reader, co_AutoWaveReader::kSpeed) < 0)
            return -1;
    for (co_WaveReader* reader : readers)
        if (CollectChildConnections(context, reader, co_WaveReader::kPosition) < 0)
            return -1;
    return LinkStepInputs(context);
}

int co_AbstractWaveTable::ReleaseDSP()
{
    body.reset();
    return 0;
}

int co_AbstractWaveTable::AppendChild(CalcObject* child)
{
    if (auto* reader = dynamic_cast<co_WaveReader*>(child)) {
        readers.push_back(reader);
        return 0;
    }
    if (auto* autoReader = dynamic_cast<co_AutoWaveReader*>(child)) {
        autoReaders.push_back(autoReader);
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

} // namespace DSP_OBJECTS
