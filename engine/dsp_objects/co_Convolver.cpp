/*
 * Prepares one convolution step for all elements. AllocateOutputs checks the responses, pads them
 * to a common length, initialises the body with them and only then takes the output slots;
 * BindInputs points the body at the first of these slots and links the shared input. The body gets
 * no other output address, so the slots must be consecutive and in element order.
 */
#include "co_Convolver.h"

#include "Convolver.h"
#include "co_ConvolverElement.h"
#include "engine/core/AlignedFloats.h"
#include "engine/core/DSPBuildContext.h"
#include "engine/core/DSPOpcode.h"
#include "engine/core/EngineErrors.h"
#include "engine/core/ProcessingBody.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace DSP_OBJECTS {
namespace {
// FFT_SIZE counts up from this exponent, so its values 0 to 6 select transforms of 128 to 8192
// points.
constexpr int kLog2SmallestFft = 7;
}

co_Convolver::co_Convolver()
{
    className = L"CONVOLVER";
    role = kObjectParent;
    category = kCategoryOther;
    AddProp(kInput, kPropFloat, kRoleInput, L"INPUT");
    AddPropIntRange(kFftSize, kPropInt, kRoleParameter4, L"FFT_SIZE", Between(0, 6));
}

co_Convolver::~co_Convolver() = default;

CalcObject* co_Convolver::CreateInstance() const
{
    return new (std::nothrow) co_Convolver();
}

int co_Convolver::AllocateOutputs(DSPBuildContext& context)
{
    if (!IsValueSet(kFftSize))
        return SetErrorMessage(kErrValueNotSet);
    if (elements.empty())
        return SetErrorMessage(kErrNoChildren);
    // The longest response sets the partition count for all elements.
    int longest = 0;
    for (const co_ConvolverElement* element : elements) {
        if (!element->IsValueSet(co_ConvolverElement::kIr))
            return SetErrorMessage(kErrValueNotSet);
        longest = std::max(longest, element->GetBulk(co_ConvolverElement::kIr)->count);
    }
    if (MakeBody(body) != 0)
        return -1;

    const int log2N = GetInt(kFftSize) + kLog2SmallestFft;
    // A partition is half a transform: FFT_SIZE 2 gives 512 points and partitions of 256 samples.
    const std::size_t partitionLength = static_cast<std::size_t>(1 << log2N) / 2;
    const int partitions = Convolver::PartitionCount(longest, log2N);
    const std::size_t count = elements.size();
    // Each response padded to whole partitions; the product cannot wrap,
    // as count and partitions x partitionLength are each below 2^32.
    const std::size_t paddedLength = static_cast<std::size_t>(partitions) * partitionLength;
    AlignedFloatPtr responses;
    // Zeroed memory supplies the padding behind shorter responses. The buffer is freed when this
    // method returns, so the body must not hold on to its address after Init.
    if (AllocZeroedFloats(responses, count * paddedLength) != 0)
        return -1;
    for (std::size_t i = 0; i < count; ++i) {
        const BulkValue* ir = elements[i]->GetBulk(co_ConvolverElement::kIr);
        std::copy(ir->data.get(), ir->data.get() + ir->count, responses.get() + i * paddedLength);
    }
    if (body->Init(responses.get(), log2N, partitions, static_cast<int>(count)) != 0)
        return -1;

    context.AlignSlots();
    // With three elements, four consecutive slots are taken in all, the last being the spare one.
    for (co_ConvolverElement* element : elements)
        element->SetSlot(co_ConvolverElement::kOutput, context.TakeSlot());
    // An odd count leaves the last pair's imaginary half empty; the body
    // writes it to one more slot that no property names.
    if (count % 2 != 0)
        context.TakeSlot();
    return AddStep(context, kOpConvolver, body.get(), -1);
}

int co_Convolver::BindInputs(DSPBuildContext& context)
{
    // Ports in the order Convolver::DoDSP reads them.
    body->outputs = context.Cell(elements.front()->GetSlot(co_ConvolverElement::kOutput));
    if (CollectConnections(context, kInput) < 0)
        return -1;
    return LinkStepInputs(context);
}

int co_Convolver::ReleaseDSP()
{
    // A later preparation builds a new body from the IR values, which stay with the elements.
    body.reset();
    return 0;
}

int co_Convolver::AppendChild(CalcObject* child)
{
    if (auto* p = dynamic_cast<co_ConvolverElement*>(child)) {
        elements.push_back(p);
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

} // namespace DSP_OBJECTS
