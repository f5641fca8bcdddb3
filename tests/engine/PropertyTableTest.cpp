// Every registered class's declared properties as clients see them: names,
// value types and roles in declaration order, the name lookups, and the
// bounds that the value setters enforce on each parameter.

#include "support/Network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

// Holds the expected property table of the registered classes and checks the engine against it
// through the EngineApi that Network supplies. kClassKeys gives the classes by index, and kProps
// lists their rows, which RowsOf picks out by key so that a row's position is its property index.
// The first test compares class names, property counts, names, types, roles and name lookups. The
// second makes objects and sends values at and just past the limits to the setters, with
// ExpectBounds choosing them from each row.
constexpr int kFloat = 0;
// These type codes are compared with the plain int that GetPropInfo writes, so renumbering them in
// the engine fails the table test. This one also selects the int setter in the range test.
constexpr int kInt = 1;
// Rows of this type carry no numeric range, and the range test skips them because it only calls
// the int and float setters.
constexpr int kBulk = 3;

// Role codes, also compared as plain ints. The range test leaves out this role and kInput.
constexpr int kOutput = 0;
// Unlike kOutput, this role counts as settable, so GRAIN's POS_X and POS_Y go through the range
// test.
constexpr int kPresetOutput = 1;
constexpr int kInput = 2;
constexpr int kSetting = 3;
constexpr int kParameter = 4;

// Says which limits the setter must enforce: none, only the lower one, or both. ExpectBounds takes
// its list of values to try from this.
enum class Bounds { kNone, kMin, kBoth };

// An aggregate, so a row may stop after its role and then has no enforced limits. Rows must stay
// in declaration order within a class, since their position is checked as the property index.
struct PropRow {
    const wchar_t* key;
    const wchar_t* name;
    int type;
    int role;
    Bounds bounds = Bounds::kNone;
    // Limits are doubles so that one row type serves int and float properties. ExpectBounds casts
    // them to the tested type first, so 0.1 is tried as the float nearest to it.
    double min = 0.0;
    // Means nothing for a kMin row: SENSOR's SCALE has min 0.01 and leaves this at 0.0, below its
    // own minimum.
    double max = 0.0;
};

// The position here is the class index given to GetCalcClassInfo, so GRAIN must be class 8. A
// newly registered class needs its key at the matching place, and rows in kProps if it declares
// properties.
constexpr const wchar_t* kClassKeys[] = {
    L"LD_WORLD",         L"OT_ACCELERATOR", L"CON_ACCELERATOR",
    L"PERI_ACCELERATOR", L"OT_REFLECTOR",   L"PERI_REFLECTOR",
    L"OT_TELEPORT",      L"PERI_TELEPORT",  L"GRAIN",
    L"NOZZLE",           L"SENSOR",         L"AUDIO_SEND",
    L"AUDIO_RECEIVE",    L"DISTORTION",     L"M_CLICK",
    L"M_COORD_GAUSS",    L"M_COORD_LINER",  L"M_COORD_LOG",
    L"OSCILLATOR",       L"DELAY_BODY",     L"DELAY_TAP",
    L"DELAY_TAP_C",      L"WAVETABLE_OSC",  L"WT_OSC_OUT",
    L"WAVETABLE",        L"WAVETABLE_REC",  L"WAVE_READER",
    L"AUTO_WAVE_READER", L"FILTER",         L"HD_WORLD",
    L"GABOR_FILTER",     L"GABOR_ELEMENT",  L"FFT_FILTER",
    L"FFT_ELEMENT",      L"EVO_WORLD",      L"EVO_GRAIN",
    L"BOOKSHELF",        L"FREQ_BAND",      L"SWITCH",
    L"SWITCH_ELEMENT",   L"RESAMPLER",      L"RS_ENTRANCE",
    L"RS_EXIT",          L"CONVOLVER",      L"CONVOLVER_ELEMENT",
    L"COMPRESSOR",       L"COMP_ELEMENT",   L"AM_MATRIX",
    L"AM_CARRIER",       L"AM_MODULATOR",   L"INVERSE",
};

// Declaration order within each class; "LD_WORLD" and "AM_MATRIX" declare
// nothing.
constexpr PropRow kProps[] = {
    {L"OT_ACCELERATOR", L"GAIN", kFloat, kInput},
    {L"OT_ACCELERATOR", L"ACCELERATION", kFloat, kInput},
    {L"OT_ACCELERATOR", L"ANGLE", kFloat, kInput},
    {L"OT_ACCELERATOR", L"GAIN_TYPE", kInt, kParameter, Bounds::kBoth, 0, 1},
    {L"OT_ACCELERATOR", L"TOP", kFloat, kParameter},
    {L"OT_ACCELERATOR", L"BOTTOM", kFloat, kParameter},
    {L"OT_ACCELERATOR", L"LEFT", kFloat, kParameter},
    {L"OT_ACCELERATOR", L"RIGHT", kFloat, kParameter},

    {L"CON_ACCELERATOR", L"GAIN", kFloat, kInput},
    {L"CON_ACCELERATOR", L"ACCELERATION", kFloat, kInput},
    {L"CON_ACCELERATOR", L"ANGLE", kFloat, kInput},
    {L"CON_ACCELERATOR", L"TOP", kFloat, kParameter},
    {L"CON_ACCELERATOR", L"BOTTOM", kFloat, kParameter},
    {L"CON_ACCELERATOR", L"LEFT", kFloat, kParameter},
    {L"CON_ACCELERATOR", L"RIGHT", kFloat, kParameter},

    {L"PERI_ACCELERATOR", L"GAIN", kFloat, kInput},
    {L"PERI_ACCELERATOR", L"ACCELERATION", kFloat, kInput},
    {L"PERI_ACCELERATOR", L"ANGLE", kFloat, kInput},
    {L"PERI_ACCELERATOR", L"TOP", kFloat, kParameter},
    {L"PERI_ACCELERATOR", L"BOTTOM", kFloat, kParameter},
    {L"PERI_ACCELERATOR", L"LEFT", kFloat, kParameter},
    {L"PERI_ACCELERATOR", L"RIGHT", kFloat, kParameter},
    {L"PERI_ACCELERATOR", L"TRIGGER", kInt, kParameter, Bounds::kBoth, 0, 32},
    {L"PERI_ACCELERATOR", L"INTERVAL", kFloat, kInput},

    {L"OT_REFLECTOR", L"DIRECTION", kInt, kParameter, Bounds::kBoth, 0, 2},
    {L"OT_REFLECTOR", L"REFLECTANCE", kFloat, kInput},
    {L"OT_REFLECTOR", L"GAIN", kFloat, kInput},
    {L"OT_REFLECTOR", L"LIMIT_SPEED", kFloat, kParameter},
    {L"OT_REFLECTOR", L"GAIN_TYPE", kInt, kParameter, Bounds::kBoth, 0, 1},
    {L"OT_REFLECTOR", L"TOP", kFloat, kParameter},
    {L"OT_REFLECTOR", L"BOTTOM", kFloat, kParameter},
    {L"OT_REFLECTOR", L"LEFT", kFloat, kParameter},
    {L"OT_REFLECTOR", L"RIGHT", kFloat, kParameter},

    {L"PERI_REFLECTOR", L"DIRECTION", kInt, kParameter, Bounds::kBoth, 0, 2},
    {L"PERI_REFLECTOR", L"REFLECTANCE", kFloat, kInput},
    {L"PERI_REFLECTOR", L"GAIN", kFloat, kInput},
    {L"PERI_REFLECTOR", L"LIMIT_SPEED", kFloat, kParameter},
    {L"PERI_REFLECTOR", L"TOP", kFloat, kParameter},
    {L"PERI_REFLECTOR", L"BOTTOM", kFloat, kParameter},
    {L"PERI_REFLECTOR", L"LEFT", kFloat, kParameter},
    {L"PERI_REFLECTOR", L"RIGHT", kFloat, kParameter},
    {L"PERI_REFLECTOR", L"TRIGGER", kInt, kParameter, Bounds::kBoth, 0, 32},
    {L"PERI_REFLECTOR", L"INTERVAL", kFloat, kInput},

    {L"OT_TELEPORT", L"DIRECTION", kInt, kParameter, Bounds::kBoth, 0, 3},
    {L"OT_TELEPORT", L"TOP", kFloat, kParameter},
    {L"OT_TELEPORT", L"BOTTOM", kFloat, kParameter},
    {L"OT_TELEPORT", L"LEFT", kFloat, kParameter},
    {L"OT_TELEPORT", L"RIGHT", kFloat, kParameter},

    {L"PERI_TELEPORT", L"DIRECTION", kInt, kParameter, Bounds::kBoth, 0, 3},
    {L"PERI_TELEPORT", L"TOP", kFloat, kParameter},
    {L"PERI_TELEPORT", L"BOTTOM", kFloat, kParameter},
    {L"PERI_TELEPORT", L"LEFT", kFloat, kParameter},
    {L"PERI_TELEPORT", L"RIGHT", kFloat, kParameter},
    {L"PERI_TELEPORT", L"TRIGGER", kInt, kParameter, Bounds::kBoth, 0, 32},
    {L"PERI_TELEPORT", L"INTERVAL", kFloat, kInput},

    {L"GRAIN", L"POS_X", kFloat, kPresetOutput},
    {L"GRAIN", L"POS_Y", kFloat, kPresetOutput},
    {L"GRAIN", L"INV_SENSE", kFloat, kOutput},
    {L"GRAIN", L"SPD_X", kFloat, kSetting},
    {L"GRAIN", L"SPD_Y", kFloat, kSetting},
    {L"GRAIN", L"AMP", kFloat, kSetting, Bounds::kBoth, -1, 1},

    {L"NOZZLE", L"POS_X", kFloat, kInput},
    {L"NOZZLE", L"POS_Y", kFloat, kInput},
    {L"NOZZLE", L"ANGLE", kFloat, kInput},
    {L"NOZZLE", L"SPEED", kFloat, kInput},
    {L"NOZZLE", L"AMP", kFloat, kInput},

    {L"SENSOR", L"POS_X", kFloat, kInput},
    {L"SENSOR", L"POS_Y", kFloat, kInput},
    {L"SENSOR", L"TOTAL", kFloat, kOutput},
    {L"SENSOR", L"FUNCTION_TYPE", kInt, kParameter, Bounds::kBoth, 1, 7},
    {L"SENSOR", L"SCALE", kFloat, kParameter, Bounds::kMin, 0.01},
    {L"SENSOR", L"SCALE_X", kFloat, kParameter, Bounds::kMin, 0.01},
    {L"SENSOR", L"SCALE_Y", kFloat, kParameter, Bounds::kMin, 0.01},
    {L"SENSOR", L"TABLE", kBulk, kParameter},
    {L"SENSOR", L"SAMPLING_RATE", kInt, kParameter, Bounds::kMin, 1},

    {L"AUDIO_SEND", L"SEND", kFloat, kInput},

    {L"AUDIO_RECEIVE", L"RECEIVE", kFloat, kOutput},

    {L"DISTORTION", L"INPUT", kFloat, kInput},
    {L"DISTORTION", L"GAIN", kFloat, kInput},
    {L"DISTORTION", L"OUTPUT", kFloat, kOutput},
    {L"DISTORTION", L"PUSH_BACK", kFloat, kParameter, Bounds::kBoth, 0, 100},

    {L"M_CLICK", L"L_TRIGGER", kInt, kParameter, Bounds::kBoth, 0, 32},
    {L"M_CLICK", L"R_TRIGGER", kInt, kParameter, Bounds::kBoth, 0, 32},
    {L"M_CLICK", L"L_CLICK", kFloat, kOutput},
    {L"M_CLICK", L"R_CLICK", kFloat, kOutput},

    {L"M_COORD_GAUSS", L"OUTPUT", kFloat, kOutput},
    {L"M_COORD_GAUSS", L"CENTER_X", kFloat, kParameter, Bounds::kBoth, 0, 1},
    {L"M_COORD_GAUSS", L"CENTER_Y", kFloat, kParameter, Bounds::kBoth, 0, 1},
    {L"M_COORD_GAUSS", L"V", kFloat, kParameter, Bounds::kBoth, 0, 10},

    {L"M_COORD_LINER", L"POS", kFloat, kOutput},
    {L"M_COORD_LINER", L"XY", kInt, kParameter, Bounds::kBoth, 0, 1},
    {L"M_COORD_LINER", L"L_CLICK_OFFSET", kFloat, kParameter, Bounds::kBoth, -1, 1},
    {L"M_COORD_LINER", L"R_CLICK_OFFSET", kFloat, kParameter, Bounds::kBoth, -1, 1},

    {L"M_COORD_LOG", L"POS", kFloat, kOutput},
    {L"M_COORD_LOG", L"XY", kInt, kParameter, Bounds::kBoth, 0, 1},
    {L"M_COORD_LOG", L"RATIO_MIN", kFloat, kParameter, Bounds::kBoth, 1, 10000},
    {L"M_COORD_LOG", L"RATIO_MAX", kFloat, kParameter, Bounds::kBoth, 1, 10000},
    {L"M_COORD_LOG", L"L_CLICK_RATIO", kFloat, kParameter, Bounds::kBoth, -10, 10},
    {L"M_COORD_LOG", L"R_CLICK_RATIO", kFloat, kParameter, Bounds::kBoth, -10, 10},

    {L"OSCILLATOR", L"PITCH", kFloat, kInput},
    {L"OSCILLATOR", L"PW", kFloat, kInput},
    {L"OSCILLATOR", L"WAVEFORM", kInt, kParameter, Bounds::kBoth, 0, 2},
    {L"OSCILLATOR", L"OUTPUT", kFloat, kOutput},
    {L"OSCILLATOR", L"SYNC_TRIGGER", kInt, kParameter, Bounds::kBoth, 0, 32},
    {L"OSCILLATOR", L"INITIAL_PHASE", kFloat, kParameter, Bounds::kBoth, 0, 360},

    {L"DELAY_BODY", L"INPUT", kFloat, kInput},
    {L"DELAY_BODY", L"THRU", kFloat, kOutput},
    {L"DELAY_BODY", L"MAX_TIME", kFloat, kParameter, Bounds::kBoth, 0.1, 10000},

    {L"DELAY_TAP", L"TIME", kFloat, kInput},
    {L"DELAY_TAP", L"FEED_BACK", kFloat, kInput},
    {L"DELAY_TAP", L"OUTPUT", kFloat, kOutput},
    {L"DELAY_TAP", L"ACCURACY", kInt, kParameter, Bounds::kBoth, 0, 1},

    {L"DELAY_TAP_C", L"TIME", kFloat, kParameter, Bounds::kBoth, 0.1, 10000},
    {L"DELAY_TAP_C", L"FEED_BACK", kFloat, kParameter, Bounds::kBoth, -99.9, 99.9},
    {L"DELAY_TAP_C", L"OUTPUT", kFloat, kOutput},

    {L"WAVETABLE_OSC", L"TABLE", kBulk, kParameter},
    {L"WAVETABLE_OSC", L"BASE_PITCH", kFloat, kParameter, Bounds::kBoth, 1, 20000},
    {L"WAVETABLE_OSC", L"SAMPLING_RATE", kInt, kParameter, Bounds::kMin, 1},
    {L"WAVETABLE_OSC", L"ACCURACY", kInt, kParameter, Bounds::kBoth, 0, 1},

    {L"WT_OSC_OUT", L"PITCH", kFloat, kInput},
    {L"WT_OSC_OUT", L"TYPE", kInt, kParameter, Bounds::kBoth, 0, 1},
    {L"WT_OSC_OUT", L"TRIGGER", kInt, kParameter, Bounds::kBoth, 0, 32},
    {L"WT_OSC_OUT", L"OUTPUT", kFloat, kOutput},

    {L"WAVETABLE", L"TABLE", kBulk, kParameter},
    {L"WAVETABLE", L"SAMPLING_RATE", kInt, kParameter, Bounds::kMin, 1},
    {L"WAVETABLE", L"ACCURACY", kInt, kParameter, Bounds::kBoth, 0, 1},

    {L"WAVETABLE_REC", L"INPUT", kFloat, kInput},
    {L"WAVETABLE_REC", L"BUF_SIZE", kFloat, kParameter, Bounds::kMin, 1},
    {L"WAVETABLE_REC", L"MASK_TIME", kFloat, kParameter, Bounds::kBoth, 0, 40},
    {L"WAVETABLE_REC", L"ACCURACY", kInt, kParameter, Bounds::kBoth, 0, 1},

    {L"WAVE_READER", L"POSITION", kFloat, kInput},
    {L"WAVE_READER", L"OUTPUT", kFloat, kOutput},

    {L"AUTO_WAVE_READER", L"SPEED", kFloat, kInput},
    {L"AUTO_WAVE_READER", L"OUTPUT", kFloat, kOutput},
    {L"AUTO_WAVE_READER", L"INITIAL_POS", kFloat, kParameter},

    {L"FILTER", L"INPUT", kFloat, kInput},
    {L"FILTER", L"FREQ", kFloat, kInput},
    {L"FILTER", L"Q", kFloat, kInput},
    {L"FILTER", L"TYPE", kInt, kParameter, Bounds::kBoth, 0, 2},
    {L"FILTER", L"OUTPUT", kFloat, kOutput},

    {L"HD_WORLD", L"LIFE", kFloat, kParameter, Bounds::kBoth, 0.1, 1000},
    {L"HD_WORLD", L"LIFE_CURVE", kInt, kParameter, Bounds::kBoth, 0, 1},

    {L"GABOR_FILTER", L"FREQ", kFloat, kParameter, Bounds::kBoth, 20, 20000},
    {L"GABOR_FILTER", L"WIDTH", kFloat, kParameter, Bounds::kBoth, 1, 100},

    {L"GABOR_ELEMENT", L"INPUT", kFloat, kInput},
    {L"GABOR_ELEMENT", L"ENVELOPE", kFloat, kOutput},

    {L"FFT_FILTER", L"INPUT", kFloat, kInput},
    {L"FFT_FILTER", L"FFT_SIZE", kInt, kParameter, Bounds::kBoth, 0, 6},

    {L"FFT_ELEMENT", L"OUTPUT", kFloat, kOutput},
    {L"FFT_ELEMENT", L"FREQ", kBulk, kParameter},
    {L"FFT_ELEMENT", L"GAIN", kBulk, kParameter},

    {L"EVO_WORLD", L"INTERVAL", kFloat, kParameter, Bounds::kBoth, 10, 500},
    {L"EVO_WORLD", L"INITIAL_TIME", kFloat, kParameter, Bounds::kBoth, 0, 500},
    {L"EVO_WORLD", L"RELEASE", kFloat, kInput},
    {L"EVO_WORLD", L"SENSITIVITY", kFloat, kInput},
    {L"EVO_WORLD", L"MAX_GAIN", kFloat, kParameter, Bounds::kBoth, 0, 30},
    {L"EVO_WORLD", L"PREMIUM", kFloat, kParameter, Bounds::kBoth, 0, 100},
    {L"EVO_WORLD", L"PREMIUM_DECAY", kFloat, kParameter, Bounds::kBoth, 0, 2000},
    {L"EVO_WORLD", L"SOURCE", kFloat, kInput},
    {L"EVO_WORLD", L"OUT", kFloat, kOutput},
    {L"EVO_WORLD", L"DELAY_SRC_OUT", kFloat, kOutput},
    {L"EVO_WORLD", L"X_SMOOTH", kFloat, kParameter, Bounds::kBoth, 0, 100},
    {L"EVO_WORLD", L"X_MIN", kFloat, kParameter, Bounds::kBoth, -1e9, 1e9},
    {L"EVO_WORLD", L"X_MAX", kFloat, kParameter, Bounds::kBoth, -1e9, 1e9},
    {L"EVO_WORLD", L"X_RESO", kInt, kParameter, Bounds::kBoth, 0, 100000},
    {L"EVO_WORLD", L"Y_SMOOTH", kFloat, kParameter, Bounds::kBoth, 0, 100},
    {L"EVO_WORLD", L"Y_MIN", kFloat, kParameter, Bounds::kBoth, -1e9, 1e9},
    {L"EVO_WORLD", L"Y_MAX", kFloat, kParameter, Bounds::kBoth, -1e9, 1e9},
    {L"EVO_WORLD", L"Y_RESO", kInt, kParameter, Bounds::kBoth, 0, 100000},
    {L"EVO_WORLD", L"SPD_X_SMOOTH", kFloat, kParameter, Bounds::kBoth, 0, 100},
    {L"EVO_WORLD", L"SPD_X_MIN", kFloat, kParameter, Bounds::kBoth, -1e9, 1e9},
    {L"EVO_WORLD", L"SPD_X_MAX", kFloat, kParameter, Bounds::kBoth, -1e9, 1e9},
    {L"EVO_WORLD", L"SPD_X_RESO", kInt, kParameter, Bounds::kBoth, 0, 100000},
    {L"EVO_WORLD", L"SPD_Y_SMOOTH", kFloat, kParameter, Bounds::kBoth, 0, 100},
    {L"EVO_WORLD", L"SPD_Y_MIN", kFloat, kParameter, Bounds::kBoth, -1e9, 1e9},
    {L"EVO_WORLD", L"SPD_Y_MAX", kFloat, kParameter, Bounds::kBoth, -1e9, 1e9},
    {L"EVO_WORLD", L"SPD_Y_RESO", kInt, kParameter, Bounds::kBoth, 0, 100000},
    {L"EVO_WORLD", L"AMP_SMOOTH", kFloat, kParameter, Bounds::kBoth, 0, 100},
    {L"EVO_WORLD", L"AMP_MIN", kFloat, kParameter, Bounds::kBoth, -1e9, 1e9},
    {L"EVO_WORLD", L"AMP_MAX", kFloat, kParameter, Bounds::kBoth, -1e9, 1e9},
    {L"EVO_WORLD", L"AMP_RESO", kInt, kParameter, Bounds::kBoth, 0, 100000},

    {L"EVO_GRAIN", L"POS_X", kFloat, kOutput},
    {L"EVO_GRAIN", L"POS_Y", kFloat, kOutput},
    {L"EVO_GRAIN", L"AMP", kFloat, kOutput},
    {L"EVO_GRAIN", L"FEEDBACK", kFloat, kInput},
    {L"EVO_GRAIN", L"EVAL", kFloat, kOutput},

    {L"BOOKSHELF", L"SIZE", kInt, kParameter, Bounds::kBoth, 10, 2000},
    {L"BOOKSHELF", L"THRESHOLD", kFloat, kParameter, Bounds::kBoth, -90, 0},

    {L"FREQ_BAND", L"FREQ", kFloat, kParameter, Bounds::kBoth, 20, 20000},
    {L"FREQ_BAND", L"WIDTH", kFloat, kParameter, Bounds::kBoth, 1, 100},
    {L"FREQ_BAND", L"WEIGHT", kFloat, kParameter, Bounds::kBoth, 0, 100},

    // The misspelling is the name clients look the triggers up by.
    {L"SWITCH", L"DECAY_TIME", kFloat, kInput},
    {L"SWITCH", L"TIRGGER_A", kInt, kParameter, Bounds::kBoth, 0, 32},
    {L"SWITCH", L"TIRGGER_B", kInt, kParameter, Bounds::kBoth, 0, 32},
    {L"SWITCH", L"TIRGGER_C", kInt, kParameter, Bounds::kBoth, 0, 32},
    {L"SWITCH", L"TIRGGER_D", kInt, kParameter, Bounds::kBoth, 0, 32},

    {L"SWITCH_ELEMENT", L"INPUT_A", kFloat, kInput},
    {L"SWITCH_ELEMENT", L"INPUT_B", kFloat, kInput},
    {L"SWITCH_ELEMENT", L"INPUT_C", kFloat, kInput},
    {L"SWITCH_ELEMENT", L"INPUT_D", kFloat, kInput},
    {L"SWITCH_ELEMENT", L"OUTPUT", kFloat, kOutput},

    {L"RESAMPLER", L"SAMPLING_RATE", kFloat, kInput},
    {L"RESAMPLER", L"MIN_RATE", kFloat, kParameter, Bounds::kBoth, 1000, 1000000},
    {L"RESAMPLER", L"MAX_RATE", kFloat, kParameter, Bounds::kBoth, 1000, 1000000},
    {L"RESAMPLER", L"LATENCY", kFloat, kParameter, Bounds::kBoth, 0, 10},
    {L"RESAMPLER", L"ALIAS", kFloat, kInput},
    {L"RESAMPLER", L"LATENCY_OUT", kFloat, kOutput},

    {L"RS_ENTRANCE", L"RECEIVE", kFloat, kInput},
    {L"RS_ENTRANCE", L"SEND", kFloat, kOutput},

    {L"RS_EXIT", L"RECEIVE", kFloat, kInput},
    {L"RS_EXIT", L"SEND", kFloat, kOutput},

    {L"CONVOLVER", L"INPUT", kFloat, kInput},
    {L"CONVOLVER", L"FFT_SIZE", kInt, kParameter, Bounds::kBoth, 0, 6},

    {L"CONVOLVER_ELEMENT", L"OUTPUT", kFloat, kOutput},
    {L"CONVOLVER_ELEMENT", L"IR", kBulk, kParameter},

    {L"COMPRESSOR", L"THRESHOLD", kFloat, kParameter, Bounds::kBoth, -90, 0},
    {L"COMPRESSOR", L"RATIO", kFloat, kParameter, Bounds::kBoth, 0.001, 1000},
    {L"COMPRESSOR", L"TYPE", kInt, kParameter, Bounds::kBoth, 0, 1},
    {L"COMPRESSOR", L"LINK", kInt, kParameter, Bounds::kBoth, 0, 1},
    {L"COMPRESSOR", L"ATTACK", kFloat, kParameter, Bounds::kBoth, 0, 1000},
    {L"COMPRESSOR", L"RELEASE", kFloat, kParameter, Bounds::kBoth, 0, 1000},
    {L"COMPRESSOR", L"LOOKAHEAD", kFloat, kParameter, Bounds::kBoth, 0, 100},

    {L"COMP_ELEMENT", L"INPUT", kFloat, kInput},
    {L"COMP_ELEMENT", L"OUTPUT", kFloat, kOutput},
    {L"COMP_ELEMENT", L"GAIN", kFloat, kOutput},

    {L"AM_CARRIER", L"INPUT", kFloat, kInput},
    {L"AM_CARRIER", L"OUTPUT", kFloat, kOutput},

    {L"AM_MODULATOR", L"INPUT", kFloat, kInput},
    {L"AM_MODULATOR", L"MODE", kInt, kParameter, Bounds::kBoth, 0, 4},

    {L"INVERSE", L"INPUT", kFloat, kInput},
    {L"INVERSE", L"OUTPUT", kFloat, kOutput},
    {L"INVERSE", L"MAX", kFloat, kParameter},
    {L"INVERSE", L"MIN", kFloat, kParameter},
};

// Japanese for "the property value is not within the valid range". The whole text is compared,
// including the empty brackets at the end.
const wchar_t* const kOutOfRange = L"属性値は有効範囲に収まっていません()";

// Keeps table order, so RowsOf(L"GRAIN")[3] is SPD_X, property 3 of that class. A key without
// rows, such as LD_WORLD, gives an empty vector. The pointers lead into the constant table kProps
// and stay valid after the call.
std::vector<const PropRow*> RowsOf(const wchar_t* key)
{
    std::vector<const PropRow*> rows;
    // The loop variable has to be a reference: the address of a copy would dangle once the
    // iteration ended.
    for (const PropRow& row : kProps)
        if (std::wstring(row.key) == key)
            rows.push_back(&row);
    return rows;
}

// This overload and the next let the ExpectBounds template call the setter that matches its value
// type.
int SetValue(const EngineApi& api, int object, int prop, float value)
{
    return api.SetValueFloat(object, prop, value);
}

// Without this overload an int would convert silently to float and reach the wrong setter;
// 2147483647 would even round to 2147483648.
int SetValue(const EngineApi& api, int object, int prop, int value)
{
    return api.SetValueInt(object, prop, value);
}

// Steps to the adjacent float, so a setter with even a tiny tolerance at its limit is caught.
// Below(0.0f) is the smallest negative subnormal, about -1.4e-45.
float Below(float v)
{
    return std::nextafter(v, -std::numeric_limits<float>::infinity());
}
// The step grows with the value: Above(1e9f) is 1000000064, because floats of that size lie 64
// apart.
float Above(float v)
{
    return std::nextafter(v, std::numeric_limits<float>::infinity());
}
// For ints the neighbour is one away, so a minimum of 0 is tested with -1. The argument must be
// above the lowest int, as signed overflow is undefined.
int Below(int v)
{
    return v - 1;
}
// The argument must be below the highest int. The largest int limit in the table, 100000, gives
// 100001.
int Above(int v)
{
    return v + 1;
}

// The bounds themselves are inside the range; the nearest representable
// value past an enforced bound is outside; a bound that is not enforced
// lets the type's extreme through.
template <typename T>
void ExpectBounds(Network& net, int object, int prop, const PropRow& row)
{
    const EngineApi& api = net.Api();
    // lowest() and not min(), which for float is the smallest positive normal value rather than
    // the most negative one.
    const T lowest = std::numeric_limits<T>::lowest();
    // The largest finite value; infinities and NaN are not tried.
    const T highest = std::numeric_limits<T>::max();
    // Uses EXPECT, so one refused value is reported together with the engine's error text and the
    // remaining values are still tried.
    const auto accepted = [&](T value) {
        EXPECT_EQ(SetValue(api, object, prop, value), 0)
            << value << " refused: " << testing::PrintToString(net.LastErrorText());
    };
    // Checks the text as well as the -1, so a setter that fails for some other reason, such as a
    // bad index, does not pass as a range check.
    const auto refused = [&](T value) {
        EXPECT_EQ(SetValue(api, object, prop, value), -1) << value << " accepted";
        EXPECT_EQ(net.LastErrorText(), kOutOfRange);
    };
    const T min = static_cast<T>(row.min);
    // Cast for every row, but used only under kBoth; for the others it is just the default 0.
    const T max = static_cast<T>(row.max);
    switch (row.bounds) {
    // For an int range of 0 to 1 this accepts 0 and 1 and refuses -1 and 2. The order matters to
    // later rows, because the last value accepted is the maximum.
    case Bounds::kBoth:
        accepted(min);
        accepted(max);
        refused(Below(min));
        refused(Above(max));
        break;
    // For SENSOR's SAMPLING_RATE this accepts 1, refuses 0 and accepts 2147483647, which shows
    // that no upper limit is applied.
    case Bounds::kMin:
        accepted(min);
        refused(Below(min));
        accepted(highest);
        break;
    // Both extremes must pass, so a limit added to such a property in the engine fails here until
    // its row states it.
    case Bounds::kNone:
        accepted(lowest);
        accepted(highest);
        break;
    }
}

TEST(PropertyTable, EveryClassDeclaresItsPropertiesInOrder)
{
    Network net;
    const EngineApi& api = net.Api();
    // Stops the test on a mismatch, because the loop uses one index for both the engine's classes
    // and this table.
    ASSERT_EQ(api.GetCalcClassCount(), static_cast<int>(std::size(kClassKeys)));
    // Adds up the table rows matched to some class; the check after the loop compares it with the
    // table's full size.
    std::size_t rowsSeen = 0;
    for (int c = 0; c < static_cast<int>(std::size(kClassKeys)); ++c) {
        const wchar_t* key = kClassKeys[c];
        SCOPED_TRACE(testing::Message()
                     << "class " << c << " " << testing::PrintToString(std::wstring(key)));
        // The call takes no buffer length, so the array must have room for the longest key and its
        // terminator. The longest in the table, CONVOLVER_ELEMENT, has 17 characters.
        wchar_t className[100] = {};
        // Needed as an output argument; its value is not checked.
        int kind = 0;
        // A failure here or in the name check ends the test, since comparing one class's
        // properties with another's rows would only add misleading failures.
        ASSERT_EQ(api.GetCalcClassInfo(c, className, &kind), 0);
        ASSERT_EQ(std::wstring(className), key);

        const std::vector<const PropRow*> rows = RowsOf(key);
        // Counts the table's rows and not the engine's properties, so that the final total tells
        // about the table alone.
        rowsSeen += rows.size();
        // Only an EXPECT: after a wrong count, the properties both sides have are still compared,
        // which helps show where the lists part.
        EXPECT_EQ(api.GetPropCount(c), static_cast<int>(rows.size()));
        // Keeps rows[p] inside the vector. If the engine reports 9 properties and the table has 8
        // rows, the first 8 are compared.
        const int count = std::min(api.GetPropCount(c), static_cast<int>(rows.size()));
        for (int p = 0; p < count; ++p) {
            const PropRow& row = *rows[p];
            SCOPED_TRACE(testing::Message() << "property " << p << " "
                                            << testing::PrintToString(std::wstring(row.name)));
            wchar_t name[100] = {};
            // Neither this start value nor the role's is a code used in the table, so an output
            // left unwritten shows up as a mismatch.
            int type = -1;
            int role = -1;
            ASSERT_EQ(api.GetPropInfo(c, p, name, &type, &role), 0);
            EXPECT_EQ(std::wstring(name), row.name);
            EXPECT_EQ(type, row.type);
            EXPECT_EQ(role, row.role);
            // Starts at -1, which is no property index, so a lookup that reports success without
            // writing a result fails the check.
            int found = -1;
            // The lookup must lead back to the index the row was read from. A name declared twice
            // in one class would fail, as one lookup cannot give both indices.
            EXPECT_EQ(api.GetPropIndexByName(key, row.name, &found), 0);
            EXPECT_EQ(found, p);
        }
    }
    // A row with a mistyped key is never returned by RowsOf, so the loop cannot see it. One such
    // row leaves the total one short of the table's size.
    EXPECT_EQ(rowsSeen, std::size(kProps)) << "a row names a key that is not registered";
}

TEST(PropertyTable, SettersHoldEachParameterToItsRange)
{
    // One network serves the whole test, and the objects made for earlier classes are not removed
    // before the next class is tried.
    Network net;
    const EngineApi& api = net.Api();
    for (const wchar_t* key : kClassKeys) {
        // The nozzle's setters take every value by design.
        if (std::wstring(key) == L"NOZZLE")
            continue;
        // Marks that no object of this class exists yet. A class without a row to test, such as
        // AUDIO_SEND with its single input, never gets one.
        int object = -1;
        for (const PropRow* row : RowsOf(key)) {
            // Inputs and kOutput rows are left out, so of GRAIN's six properties only INV_SENSE is
            // skipped.
            const bool settable = row->role == kPresetOutput || row->role == kSetting
                                  || row->role == kParameter;
            if (!settable || row->type == kBulk)
                continue;
            SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(key)) << " "
                                            << testing::PrintToString(std::wstring(row->name)));
            // One object takes all the properties of its class and keeps the values already
            // accepted. RATIO_MAX of M_COORD_LOG must therefore take 1 after RATIO_MIN was last
            // accepted at 10000: each setter checks its own range, not the pair.
            if (object < 0)
                object = net.Make(key);
            // Found by name rather than by counting rows, so this test does not depend on the
            // table's order.
            int prop = -1;
            // Ends the test if the lookup fails, so that the setters are not called with an index
            // of -1.
            ASSERT_EQ(api.GetPropIndexByName(key, row->name, &prop), 0);
            if (row->type == kInt)
                ExpectBounds<int>(net, object, prop, *row);
            else
                ExpectBounds<float>(net, object, prop, *row);
        }
    }
}

} // namespace
