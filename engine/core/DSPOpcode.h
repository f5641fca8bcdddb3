#pragma once
// The numbers that select a step's per-sample body, each listed once:
// DORVE_OPCODES(X) calls X(name, code) for every one, in the order of the
// interpreter's routes (StepRoute.h).

#define DORVE_OPCODES(X)                                                                           \
    X(kOpEnd, 0)                                                                                   \
    X(kOpMouse, 100010)                                                                            \
    X(kOpWorldLo, 200010)                                                                          \
    X(kOpWorldHi, 200020)                                                                          \
    X(kOpEvoWorld, 200030)                                                                         \
    X(kOpEvoWorldPremium, 200031)                                                                  \
    X(kOpAudioSend, 300010)                                                                        \
    X(kOpAudioReceive, 300020)                                                                     \
    X(kOpDelay, 300030)                                                                            \
    X(kOpDistortion, 300040)                                                                       \
    X(kOpOscPulse, 300060)                                                                         \
    X(kOpOscRamp, 300061)                                                                          \
    X(kOpOscSine, 300062)                                                                          \
    X(kOpWaveTableOscSinc, 300063)                                                                 \
    X(kOpWaveTableOscLinear, 300064)                                                               \
    X(kOpWaveTableSinc, 300080)                                                                    \
    X(kOpWaveTableLinear, 300081)                                                                  \
    X(kOpWaveTableRecSinc, 300082)                                                                 \
    X(kOpWaveTableRecLinear, 300083)                                                               \
    X(kOpFilterLowPass, 300090)                                                                    \
    X(kOpFilterHighPass, 300091)                                                                   \
    X(kOpFilterBandPass, 300092)                                                                   \
    X(kOpGaborPacked, 300100)                                                                      \
    X(kOpGaborScalar, 300101)                                                                      \
    X(kOpFFTFilter, 300110)                                                                        \
    X(kOpSwitch, 300120)                                                                           \
    X(kOpResampler, 300130)                                                                        \
    X(kOpConvolver, 300140)                                                                        \
    X(kOpCompressor, 300150)                                                                       \
    X(kOpCompressor1, 300151)                                                                      \
    X(kOpCompressor2, 300152)                                                                      \
    X(kOpAMMatrix, 300160)                                                                         \
    X(kOpAMMatrix1, 300161)                                                                        \
    X(kOpAMMatrix2, 300162)                                                                        \
    X(kOpInverse, 300170)                                                                          \
    /* Group steps: made at compilation from four consecutive steps of one                         \
       routine (StepGroups.h), never emitted by a class. The step carrying                         \
       one stands first of its four; the other three keep their own codes and                      \
       are passed over. */                                                                         \
    X(kOpOscPulseGroup, 900060)                                                                    \
    X(kOpOscRampGroup, 900061)                                                                     \
    X(kOpOscSineGroup, 900062)                                                                     \
    X(kOpFilterLowPassGroup, 900090)                                                               \
    X(kOpFilterHighPassGroup, 900091)                                                              \
    X(kOpFilterBandPassGroup, 900092)                                                              \
    /* Four filters of one type of which each may take its INPUT from those                        \
       before it in the four (a chain): their coefficients are computed side                       \
       by side, their recursions run one after the other. */                                       \
    X(kOpFilterLowPassChain, 900093)                                                               \
    X(kOpFilterHighPassChain, 900094)                                                              \
    X(kOpFilterBandPassChain, 900095)

enum DSPOpcode : int {
#define DORVE_OPCODE_ENUMERATOR(name, code) name = code,
    DORVE_OPCODES(DORVE_OPCODE_ENUMERATOR)
#undef DORVE_OPCODE_ENUMERATOR
};
