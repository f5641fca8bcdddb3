/*
 * Builds one step that measures all the child elements together, with one shared frequency and
 * width. AllocateOutputs picks a scalar or a packed routine from the number of elements, prepares
 * the body for it and takes one output slot per element; BindInputs, which relies on that body,
 * then collects the elements' inputs.
 */
#include "co_GaborFilter.h"

#include "GaborFilter.h"
#include "co_GaborElement.h"
#include "engine/core/DSPBuildContext.h"
#include "engine/core/DSPOpcode.h"
#include "engine/core/EngineErrors.h"
#include "engine/core/ProcessingBody.h"

#include <new>

namespace DSP_OBJECTS {

co_GaborFilter::co_GaborFilter()
{
    className = L"GABOR_FILTER";
    role = kObjectParent;
    category = kCategoryOther;
    AddPropFloatRange(kFreq, kPropFloat, kRoleParameter4, L"FREQ", Between(20.0f, 20000.0f));
    AddPropFloatRange(kWidth, kPropFloat, kRoleParameter4, L"WIDTH", Between(1.0f, 100.0f));
}

// Defaulted here, where GaborFilter is a complete type, since the unique_ptr needs that to delete
// it.
co_GaborFilter::~co_GaborFilter() = default;

CalcObject* co_GaborFilter::CreateInstance() const
{
    return new (std::nothrow) co_GaborFilter();
}

int co_GaborFilter::AllocateOutputs(DSPBuildContext& context)
{
    if (!AreValuesReady())
        return SetErrorMessage(kErrValueNotSet);
    if (elements.empty())
        return SetErrorMessage(kErrNoChildren);
    for (const co_GaborElement* element : elements)
        if (!element->AreValuesReady())
            return SetErrorMessage(kErrValueNotSet);

    if (MakeBody(body) != 0)
        return -1;
    const int n = static_cast<int>(elements.size());
    body->elementCount = n;
    // Four lanes at a time pay off from four channels on; five to seven
    // would leave most of a second group idle.
    const bool packed = n == 4 || n >= 8;
    if (body->Init(GetFloat(kFreq), GetFloat(kWidth), n, 0, context.samplingRate, packed) < 0)
        return -1;

    context.AlignSlots();
    for (co_GaborElement* element : elements)
        element->SetSlot(co_GaborElement::kEnvelope, context.TakeSlot());
    // The same flag went to Init above, so the prepared state and the chosen routine match;
    // changing the choice in one place only would break that.
    return AddStep(context, packed ? kOpGaborPacked : kOpGaborScalar, body.get(), -1);
}

int co_GaborFilter::BindInputs(DSPBuildContext& context)
{
    // Ports in the order the GaborFilter bodies reads them.
    body->outputs = context.Cell(elements.front()->GetSlot(co_GaborElement::kEnvelope));
    // Inputs are collected in the order in which the output slots were taken, so the input and
    // envelope of an element share the same position.
    for (co_GaborElement* element : elements)
        if (CollectChildConnections(context, element, co_GaborElement::kInput) < 0)
            return -1;
    return LinkStepInputs(context);
}

int co_GaborFilter::ReleaseDSP()
{
    body.reset();
    return 0;
}

int co_GaborFilter::AppendChild(CalcObject* child)
{
    if (auto* p = dynamic_cast<co_GaborElement*>(child)) {
        elements.push_back(p);
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

} // namespace DSP_OBJECTS
