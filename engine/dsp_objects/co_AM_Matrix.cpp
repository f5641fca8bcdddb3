/*
 * Builds one processing step for all the carriers and modulators appended to the matrix.
 * AllocateOutputs comes first: it gives the carriers their slots in append order, creates the body
 * and picks the opcode. BindInputs then fills that body with the output cell, the counts and the
 * work area, and ReleaseDSP drops it.
 */
#include "co_AM_Matrix.h"

#include "AM_Matrix.h"
#include "co_AM_Carrier.h"
#include "co_AM_Modulator.h"
#include "engine/core/AlignedFloats.h"
#include "engine/core/DSPBuildContext.h"
#include "engine/core/DSPOpcode.h"
#include "engine/core/EngineErrors.h"
#include "engine/core/ProcessingBody.h"

#include <new>

namespace DSP_OBJECTS {

co_AM_Matrix::co_AM_Matrix()
{
    className = L"AM_MATRIX";
    role = kObjectParent;
    category = kCategoryOther;
}

// Defaulted here because the header only forward-declares AM_Matrix, and unique_ptr needs the
// complete type to delete it.
co_AM_Matrix::~co_AM_Matrix() = default;

CalcObject* co_AM_Matrix::CreateInstance() const
{
    return new (std::nothrow) co_AM_Matrix();
}

int co_AM_Matrix::AllocateOutputs(DSPBuildContext& context)
{
    // BindInputs calls carriers.front(), so an empty carrier list has to be refused here.
    if (carriers.empty() || modulators.empty())
        return SetErrorMessage(kErrNoChildren);
    context.AlignSlots();
    for (co_AM_Carrier* carrier : carriers)
        carrier->SetSlot(co_AM_Carrier::kOutput, context.TakeSlot());
    if (MakeBody(body) != 0)
        return -1;
    const std::size_t m = modulators.size();
    body->modes.reset(new (std::nothrow) int[m]);
    if (body->modes == nullptr)
        return SetErrorMessage(kErrInternal);
    // One modulator with a nonzero MODE selects kOpAMMatrix2 whatever the carrier count; with all
    // modes 0, 8 carriers still give kOpAMMatrix1 and 9 give kOpAMMatrix.
    int opcode = carriers.size() <= 8 ? kOpAMMatrix1 : kOpAMMatrix;
    for (std::size_t j = 0; j < m; ++j) {
        body->modes[j] = modulators[j]->GetInt(co_AM_Modulator::kMode);
        if (body->modes[j] != 0)
            opcode = kOpAMMatrix2;
    }
    return AddStep(context, opcode, body.get(), -1);
}

int co_AM_Matrix::BindInputs(DSPBuildContext& context)
{
    // Ports in the order the AM_Matrix bodies reads them.
    for (co_AM_Carrier* carrier : carriers)
        if (CollectChildConnections(context, carrier, co_AM_Carrier::kInput) < 0)
            return -1;
    for (co_AM_Modulator* modulator : modulators)
        if (CollectChildConnections(context, modulator, co_AM_Modulator::kInput) < 0)
            return -1;
    const int k = static_cast<int>(carriers.size());
    const int m = static_cast<int>(modulators.size());
    body->outputs = context.Cell(carriers.front()->GetSlot(co_AM_Carrier::kOutput));
    body->carrierCount = k;
    body->modulatorCount = m;
    // Rounds up to a multiple of 4: 5 carriers give (4 & ~3) + 4 = 8, while 4 stay 4. The
    // modulator values start after this padding.
    const std::size_t paddedCarriers = static_cast<std::size_t>(((k - 1) & ~3) + 4);
    if (AllocZeroedFloats(body->workArea, paddedCarriers + static_cast<std::size_t>(m)) != 0)
        return -1;
    body->modulatorValues = body->workArea.get() + paddedCarriers;
    return LinkStepInputs(context);
}

int co_AM_Matrix::ReleaseDSP()
{
    body.reset();
    return 0;
}

int co_AM_Matrix::AppendChild(CalcObject* child)
{
    if (auto* p = dynamic_cast<co_AM_Modulator*>(child)) {
        modulators.push_back(p);
        return 0;
    }
    if (auto* p = dynamic_cast<co_AM_Carrier*>(child)) {
        carriers.push_back(p);
        return 0;
    }
    return SetErrorMessage(kErrChildNotAccepted);
}

} // namespace DSP_OBJECTS
