// The registered classes as clients see them: count, keys, kinds, property
// counts and the name lookups.

#include "support/EngineLibrary.h"
#include "support/Network.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// Compares what the library reports about its classes with a table written out by hand, one row
// per class index. The table test walks every row, asks for the class by index and by key, and
// then sends each property name back through the lookup to see that it returns the same index. The
// other tests cover a newly loaded copy before and after Initialize, lookups that must fail, and
// the declared properties of OSCILLATOR. Failed calls are also checked for leaving the caller's
// variables as they were.
struct ClassRow {
    int index;
    const wchar_t* key;
    int kind;
    int propCount;
};

// Rows stand in index order, 0 to 50. A class added to the library needs a row here, and the count
// 51 and the first invalid index 51 in the tests below must change with it.
constexpr ClassRow kClasses[] = {
    {0, L"LD_WORLD", 102, 0},
    {1, L"OT_ACCELERATOR", 2, 8},
    {2, L"CON_ACCELERATOR", 2, 7},
    {3, L"PERI_ACCELERATOR", 2, 9},
    {4, L"OT_REFLECTOR", 2, 9},
    {5, L"PERI_REFLECTOR", 2, 10},
    {6, L"OT_TELEPORT", 2, 5},
    {7, L"PERI_TELEPORT", 2, 7},
    {8, L"GRAIN", 2, 6},
    {9, L"NOZZLE", 2, 5},
    {10, L"SENSOR", 2, 9},
    {11, L"AUDIO_SEND", 2, 1},
    {12, L"AUDIO_RECEIVE", 2, 1},
    {13, L"DISTORTION", 2, 4},
    {14, L"M_CLICK", 1, 4},
    {15, L"M_COORD_GAUSS", 1, 4},
    {16, L"M_COORD_LINER", 1, 4},
    {17, L"M_COORD_LOG", 1, 6},
    {18, L"OSCILLATOR", 2, 6},
    {19, L"DELAY_BODY", 102, 3},
    {20, L"DELAY_TAP", 2, 4},
    {21, L"DELAY_TAP_C", 2, 3},
    {22, L"WAVETABLE_OSC", 102, 4},
    {23, L"WT_OSC_OUT", 2, 4},
    {24, L"WAVETABLE", 102, 3},
    {25, L"WAVETABLE_REC", 102, 4},
    {26, L"WAVE_READER", 2, 2},
    {27, L"AUTO_WAVE_READER", 2, 3},
    {28, L"FILTER", 2, 5},
    {29, L"HD_WORLD", 102, 2},
    {30, L"GABOR_FILTER", 102, 2},
    {31, L"GABOR_ELEMENT", 2, 2},
    {32, L"FFT_FILTER", 102, 2},
    {33, L"FFT_ELEMENT", 2, 3},
    {34, L"EVO_WORLD", 102, 30},
    {35, L"EVO_GRAIN", 2, 5},
    {36, L"BOOKSHELF", 2, 2},
    {37, L"FREQ_BAND", 2, 3},
    {38, L"SWITCH", 102, 5},
    {39, L"SWITCH_ELEMENT", 2, 5},
    {40, L"RESAMPLER", 102, 6},
    {41, L"RS_ENTRANCE", 2, 2},
    {42, L"RS_EXIT", 2, 2},
    {43, L"CONVOLVER", 102, 2},
    {44, L"CONVOLVER_ELEMENT", 2, 2},
    {45, L"COMPRESSOR", 102, 7},
    {46, L"COMP_ELEMENT", 2, 3},
    {47, L"AM_MATRIX", 102, 0},
    {48, L"AM_CARRIER", 2, 2},
    {49, L"AM_MODULATOR", 2, 2},
    {50, L"INVERSE", 2, 4},
};

TEST(ClassTable, FreshLibraryHasNoClassesUntilInitialize)
{
    // A copy under another name loads as a separate instance with the
    // state of a library that was just loaded.
    const std::filesystem::path copy = std::filesystem::temp_directory_path()
                                       / ("DORVE_fresh_" + std::to_string(::getpid()) + ".so");
    // The source path is relative, so the test must run in the directory that holds the library.
    // The process id in the target name keeps parallel runs apart, and a leftover copy is
    // overwritten.
    std::filesystem::copy_file("DORVE.so", copy, std::filesystem::copy_options::overwrite_existing);
    {
        // The inner block ends the life of this instance before its file is removed.
        EngineLibrary fresh(copy.string());
        EXPECT_EQ(fresh->GetCalcClassCount(), 0);
        int index = -1;
        EXPECT_EQ(fresh->GetClassIndexByName(L"OSCILLATOR", &index), -1);
        EXPECT_EQ(fresh.LastErrorText(), L"インデックスが無効です()");
        EXPECT_EQ(fresh->Initialize(), 0);
        EXPECT_EQ(fresh->GetCalcClassCount(), 51);
        // A second Initialize succeeds too and must not register the classes again, so the count
        // stays at 51 and does not double.
        EXPECT_EQ(fresh->Initialize(), 0);
        EXPECT_EQ(fresh->GetCalcClassCount(), 51);
    }
    std::filesystem::remove(copy);
}

TEST(ClassTable, EveryClassHasItsKeyKindAndPropertyCount)
{
    Network net;
    const EngineApi& api = net.Api();
    // Stops the test at once on a wrong count, as the rows would then be compared with shifted or
    // absent classes.
    ASSERT_EQ(api.GetCalcClassCount(), 51);
    for (const ClassRow& row : kClasses) {
        SCOPED_TRACE(testing::Message() << "class " << row.index);
        wchar_t name[100] = {};
        int kind = 0;
        ASSERT_EQ(api.GetCalcClassInfo(row.index, name, &kind), 0);
        EXPECT_EQ(std::wstring(name), row.key);
        EXPECT_EQ(kind, row.kind);
        EXPECT_EQ(api.GetPropCount(row.index), row.propCount);
        int index = -1;
        EXPECT_EQ(api.GetClassIndexByName(row.key, &index), 0);
        EXPECT_EQ(index, row.index);
        for (int p = 0; p < row.propCount; ++p) {
            wchar_t propName[100] = {};
            int type = -1;
            int role = -1;
            ASSERT_EQ(api.GetPropInfo(row.index, p, propName, &type, &role), 0);
            int found = -1;
            EXPECT_EQ(api.GetPropIndexByIndexName(row.index, propName, &found), 0);
            // If two properties shared a name, the lookup could return only one index for it, and
            // the check would fail for at least one of the two.
            EXPECT_EQ(found, p) << "property names must be unique within a class";
        }
    }
}

TEST(ClassTable, LookupsByName)
{
    Network net;
    const EngineApi& api = net.Api();
    int index = -1;
    EXPECT_EQ(api.GetClassIndexByName(L"OSCILLATOR", &index), 0);
    EXPECT_EQ(index, 18);
    EXPECT_EQ(api.GetPropIndexByIndexName(18, L"PITCH", &index), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(api.GetPropIndexByName(L"OSCILLATOR", L"INITIAL_PHASE", &index), 0);
    EXPECT_EQ(index, 5);
    // Both kinds of key share one map, so a class lookup of the property
    // form finds that property.
    EXPECT_EQ(api.GetClassIndexByName(L"OSCILLATOR!!!SYNC_TRIGGER", &index), 0);
    EXPECT_EQ(index, 4);

    // 77 is neither a class index nor a property index in the table, so a failed lookup that wrote
    // anything valid would show up in the check below.
    index = 77;
    // Keys are matched by exact case, for classes and properties alike.
    EXPECT_EQ(api.GetClassIndexByName(L"oscillator", &index), -1);
    EXPECT_EQ(api.GetPropIndexByName(L"OSCILLATOR", L"pitch", &index), -1);
    // 51 is the first index past the last class and -1 the last one before the first, so both ends
    // of the range are tried.
    EXPECT_EQ(api.GetPropIndexByIndexName(51, L"PITCH", &index), -1);
    EXPECT_EQ(api.GetPropIndexByIndexName(-1, L"PITCH", &index), -1);
    EXPECT_EQ(index, 77) << "outputs are written only on success";
    EXPECT_EQ(net.LastErrorText(), L"インデックスが無効です()");
}

TEST(ClassTable, BadClassAndPropertyIndicesAreRefused)
{
    Network net;
    const EngineApi& api = net.Api();
    // These starting values let the checks at the end tell whether a refused call wrote to name,
    // kind or type.
    wchar_t name[100] = L"untouched";
    int kind = 5;
    int type = 5;
    int role = 5;
    for (const int bad : {-1, 51}) {
        EXPECT_EQ(api.GetCalcClassInfo(bad, name, &kind), -1);
        EXPECT_EQ(api.GetPropCount(bad), -1);
        EXPECT_EQ(api.GetPropInfo(bad, 0, name, &type, &role), -1);
    }
    // OSCILLATOR, class 18, has six properties, so 5 is the last valid index and 6 the first
    // refused one.
    EXPECT_EQ(api.GetPropInfo(18, 6, name, &type, &role), -1);
    EXPECT_EQ(api.GetPropInfo(18, -1, name, &type, &role), -1);
    EXPECT_EQ(std::wstring(name), L"untouched");
    EXPECT_EQ(kind, 5);
    EXPECT_EQ(type, 5);
    EXPECT_EQ(net.LastErrorText(), L"インデックスが無効です()");
}

TEST(ClassTable, OscillatorPropertiesAsDeclared)
{
    struct Row {
        const wchar_t* name;
        int type;
        int role;
    };
    // The position in this list is the property index: SYNC_TRIGGER is 4 and INITIAL_PHASE is 5,
    // the same numbers LookupsByName expects. Reordering the properties breaks both tests.
    constexpr Row kRows[] = {{L"PITCH", 0, 2},  {L"PW", 0, 2},           {L"WAVEFORM", 1, 4},
                             {L"OUTPUT", 0, 0}, {L"SYNC_TRIGGER", 1, 4}, {L"INITIAL_PHASE", 0, 4}};
    Network net;
    for (int p = 0; p < 6; ++p) {
        wchar_t name[100] = {};
        int type = -1;
        int role = -1;
        ASSERT_EQ(net.Api().GetPropInfo(18, p, name, &type, &role), 0);
        EXPECT_EQ(std::wstring(name), kRows[p].name);
        EXPECT_EQ(type, kRows[p].type);
        EXPECT_EQ(role, kRows[p].role);
    }
}

} // namespace
