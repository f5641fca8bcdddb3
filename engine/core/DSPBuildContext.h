#pragma once
// The state of one preparation: signal slots handed out, steps added, the
// connections of the input being collected, the input terms and weights
// made so far, and the mouse registrations. The build passes of every class
// work on it; it owns nothing that the run object keeps.

#include "DSPEngine.h"
#include "MouseRegistration.h"

#include <vector>

class CalcObject;

// One step as the build passes add it; its first four fields are copied
// into the compiled program unchanged.
struct BuildStep {
    int opcode = 0;
    void* body = nullptr;
    float* output = nullptr;
    const DSPEngine::structPATCHING_ROW* inputs = nullptr;
    const DSPEngine::structDSP_STEP* compiled = nullptr;
    int outputSlot = -1;
    int firstTermIndex = -1;
    int level = 0;
};

// One pending connection of an input; the one that ends it has slot -1 and
// carries the input's base value as its gain.
struct PatchConnection {
    int slot = -1;
    float gain = 0.0f;
};

// A term before compilation: slot numbers in place of cell addresses and a
// weight index in place of the weights' address.
struct BuiltTerm {
    int count = 0;
    int source = -1;
    union {
        float gain;      // one-slot term; the base in a terminator
        int weightIndex; // four-wide term
    };
};

class DSPBuildContext {
public:
    using Pass = int (CalcObject::*)(DSPBuildContext&);

    // While it lives, the steps that the passes add form a level of their
    // own: an inner program, which its owner's step runs one inner sample
    // at a time through DSPEngine::RunSubProgram.
    class InnerLevel {
    public:
        explicit InnerLevel(DSPBuildContext& context) : context(context), outerLevel(context.level)
        {
            context.level = ++context.maxLevel;
        }
        ~InnerLevel() { context.level = outerLevel; }
        InnerLevel(const InnerLevel&) = delete;
        InnerLevel& operator=(const InnerLevel&) = delete;

    private:
        DSPBuildContext& context;
        int outerLevel;
    };

    int level = 0;
    int maxLevel = 0;
    int samplingRate = 0;
    DSPEngine* engine = nullptr;
    int nextSlot = 0;
    std::vector<BuildStep> steps;
    std::vector<PatchConnection> pending;
    std::vector<BuiltTerm> terms;
    std::vector<float> weights;
    MouseRegistration mouse;

    // Stores the run object and rate, builds its lookup tables and starts
    // the mouse registration.
    void Begin(DSPEngine* runObject, int rate);
    int BuildLookupTables();
    // After the first pass: the value area, every step's output cell and
    // the mouse mapper. 0, or -1 after error 102.
    int AssignSlots();
    // After the second pass: the program, terms and weights of the run
    // object. 0, or -1 after error 102.
    int CompileProgram();
    // Turns `pending` into the terms of one port; its first term's index,
    // or -1 when nothing is pending.
    int EmitConnectionTerms();
    // Runs one build pass on each object in order, with the object's class
    // key as the error context: 0, or the first failure, whose context stays
    // for its message. After a success the caller's context is back.
    int RunPass(const std::vector<CalcObject*>& objects, Pass pass);

    // The next free slot.
    int TakeSlot() { return nextSlot++; }
    // Rounds the next free slot up to a multiple of four, so that the
    // outputs taken next are read together as four-wide groups.
    void AlignSlots() { nextSlot = (nextSlot + 3) & ~3; }
    // The cell of a slot; valid once AssignSlots has run.
    float* Cell(int slot) const { return engine->values.get() + slot; }
    // The compiled term of index k; valid in the third pass.
    const DSPEngine::structPATCHING_ROW* Term(int k) const { return engine->terms.get() + k; }

private:
    void CloseGroup(int groupStart, const float (&gains)[4], int distinctSlots, int lastSlot);
};
