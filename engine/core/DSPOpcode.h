#pragma once
// The numbers that select a step's per-sample body.

enum DSPOpcode : int {
    kOpEnd = 0,
    kOpMouse = 100010,
    kOpWorldLo = 200010,
    kOpWorldHi = 200020,
    kOpEvoWorld = 200030,
    kOpEvoWorldPremium = 200031,
    kOpAudioSend = 300010,
    kOpAudioReceive = 300020,
    kOpDelay = 300030,
    kOpDistortion = 300040,
    kOpOscPulse = 300060,
    kOpOscRamp = 300061,
    kOpOscSine = 300062,
    kOpWaveTableOscSinc = 300063,
    kOpWaveTableOscLinear = 300064,
    kOpWaveTableSinc = 300080,
    kOpWaveTableLinear = 300081,
    kOpWaveTableRecSinc = 300082,
    kOpWaveTableRecLinear = 300083,
    kOpFilterLowPass = 300090,
    kOpFilterHighPass = 300091,
    kOpFilterBandPass = 300092,
    kOpGaborPacked = 300100,
    kOpGaborScalar = 300101,
    kOpFFTFilter = 300110,
    kOpSwitch = 300120,
    kOpResampler = 300130,
    kOpConvolver = 300140,
    kOpCompressor = 300150,
    kOpCompressor1 = 300151,
    kOpCompressor2 = 300152,
    kOpAMMatrix = 300160,
    kOpAMMatrix1 = 300161,
    kOpAMMatrix2 = 300162,
    kOpInverse = 300170,

    // Group steps: made at compilation from four consecutive steps of one
    // routine (StepGroups.h), never emitted by a class. The step carrying
    // one stands first of its four; the other three keep their own codes
    // and are passed over.
    kOpOscPulseGroup = 900060,
    kOpOscRampGroup = 900061,
    kOpOscSineGroup = 900062,
    kOpFilterLowPassGroup = 900090,
    kOpFilterHighPassGroup = 900091,
    kOpFilterBandPassGroup = 900092,
    // Four filters of one type of which each may take its INPUT from those
    // before it in the four (a chain): their coefficients are computed side
    // by side, their recursions run one after the other.
    kOpFilterLowPassChain = 900093,
    kOpFilterHighPassChain = 900094,
    kOpFilterBandPassChain = 900095,
};
