#pragma once
// The run object of a prepared network: the compiled step lists, the signal
// values, the input terms and their weights, the lookup tables, the click
// word and the mouse block. PrepareDSP makes it and StopDSP deletes it;
// DoSample runs on the audio thread, the mouse calls on the user-interface
// thread, with the click word and the mouse targets as the only shared words.

#include "AlignedFloats.h"
#include "LookupTable.h"
#include "MouseMapper.h"

#include <atomic>
#include <cstdint>
#include <memory>

struct StepGroup;

class DSPEngine {
public:
    // One input term. A port is a run of terms ended by one whose source is
    // null and whose third word is the port's base value.
    struct structPATCHING_ROW {
        int count;
        const float* source;
        union {
            float gain;           // count 1 or less; the base in a terminator
            const float* weights; // count 2 or more: one weight per slot read
        };
    };

    // One compiled step; a list ends with an all-zero step.
    struct structDSP_STEP {
        int opcode;
        void* body;
        float* output;
        const structPATCHING_ROW* inputs;
        // RouteOf(opcode) (StepRoute.h), set when the list is complete: the
        // interpreter's index of the body.
        std::uint32_t route = 0;
    };

    DSPEngine() noexcept;
    DSPEngine(const DSPEngine&) = delete;
    DSPEngine& operator=(const DSPEngine&) = delete;
    ~DSPEngine(); // out of line, where StepGroup is complete

    // Runs the current program for n samples over planar buffers.
    int DoSample(const float* in, float* out, int n, std::uint32_t clickEdges) noexcept;
    // Runs `steps`, an inner program of this run object, for one sample
    // over input and output planes of one value each; the program that was
    // running continues after it. The steps that run a sub-network at a
    // rate of their own call it from their bodies.
    void RunSubProgram(const structDSP_STEP* steps, const float* in, float* out,
                       std::uint32_t clickEdges) noexcept;
    // The click word's bits that changed since the previous block.
    std::uint32_t TakeClickEdges() noexcept;

    int SetMousePos(float x, float y) noexcept;
    int SetButtonDown(int button) noexcept;
    int SetButtonUp(int button) noexcept;

    const structDSP_STEP* program = nullptr;
    AlignedFloatPtr values;
    std::unique_ptr<structPATCHING_ROW[]> terms;
    AlignedFloatPtr weights;
    LookupTable sinc;
    LookupTable gaussian;
    LookupTable raisedCosine;
    std::atomic<std::uint32_t> clickWord{0};
    std::uint32_t lastClickWord = 0;
    MouseMapper mouse;

    // Storage of all levels' lists; `program` points into it.
    std::unique_ptr<structDSP_STEP[]> programStorage;
    // The records of the group steps, or null.
    std::unique_ptr<StepGroup[]> groups;
    // The lookup tables' data, which every copy of their descriptors reads.
    AlignedFloatPtr sincData;
    AlignedFloatPtr gaussianData;
    AlignedFloatPtr raisedCosineData;
};

using PortTerm = DSPEngine::structPATCHING_ROW;
