// The networks of the evolutionary vocoders and the evolutionary theremin,
// read back through the recording wrapper: the individuals' read ranges in
// the material, how the individuals are dealt to the worlds, each world's
// settings, bands, shelf and output filter, the sources, and the theremin's
// probe, voices and echoes.

#include "EffectNetwork.h"

#include "plugins/varno1/EffectBuilders.h"
#include "plugins/varno1/MaterialSpan.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Objects every evolutionary vocoder makes first, in creation order.
constexpr int kClick = 0, kMouseX = 1, kMouseY = 2, kSendL = 3, kSendR = 4;

// What differs between the two evolutionary vocoders, so that one test body can run over both. The
// name is used only in failure traces; the builder is called through the pointer.
struct VocoderKind {
    const char* name;
    EffectBuilder builder;
    int worlds;
    // Gain from a model file's voice into each world's SOURCE. It does not apply to a live model,
    // which reaches the worlds through its compressor at 1.0 in both kinds.
    float fileModelGain;
};

// The world counts here must agree with the number of rows given for each kind in the tables
// below, and with the object count in the source test.
constexpr VocoderKind kVocal = {"vocals", BuildEvoVocoderVocal, 3, 1.0f};
constexpr VocoderKind kPercussion = {"percussion", BuildEvoVocoderPercussion, 2, 0.5f};

// Turns source 2 into a file by filling the table2 fields of a copy of the parameters. Only the
// vector's data pointer is stored, so the vector must outlive the build. The frame count is passed
// on as given and is not compared with the vector's size.
BuildParams WithMaterial(BuildParams p, const std::vector<float>& table, int frames, int rateHz)
{
    p.table2 = table.data();
    p.table2Frames = frames;
    p.table2Rate = rateHz;
    return p;
}

// The same for source 1, the table1 fields, with the same lifetime rule. The two helpers touch
// separate fields, so they can be nested in either order to make both sources files.
BuildParams WithModel(BuildParams p, const std::vector<float>& table, int frames, int rateHz)
{
    p.table1 = table.data();
    p.table1Frames = frames;
    p.table1Rate = rateHz;
    return p;
}

// Each individual reads the material at two places, X in the first half and Y in the second. Both
// ranges come from the length in milliseconds: they meet at the middle and stay clear of the two
// ends by a tenth of the length, but by 1000 ms at most.
TEST_F(EffectNetwork, EvoVocoderReadRangesFollowTheMaterialLength)
{
    struct Row {
        const char* what;
        int frames, rateHz; // rateHz 0: live material
        float xMin, half, yMax;
        // A tolerance of 0 demands exact equality and is used where the length comes out as a
        // whole number of milliseconds. The other rows involve a rounded division.
        float tolerance;
    };
    // 4800 frames at 44100 Hz last 108.844 ms, so the margin is 10.884, the middle 54.422 and the
    // end 97.959. At 20 s a tenth would be 2000, so the margin is held at 1000 and Y ends at
    // 19000. The rows at and just under 10 s stand on either side of that change.
    const Row rows[] = {
        {"4800 frames at 44100 Hz", 4800, 44100, 10.884f, 54.422f, 97.959f, 0.001f},
        {"20 s", 960000, 48000, 1000.0f, 10000.0f, 19000.0f, 0.0f},
        {"exactly 10 s", 441000, 44100, 1000.0f, 5000.0f, 9000.0f, 0.0f},
        {"just under 10 s", 479999, 48000, 999.99792f, 4999.9897f, 8999.9814f, 0.001f},
        {"live", 0, 0, 1000.0f, 5000.0f, 9000.0f, 0.0f},
    };
    for (const VocoderKind& kind : {kVocal, kPercussion}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(kind.name) + ", " + row.what);
            // Declared outside the build call because the parameters only point at it. In the live
            // row it is empty and never handed over.
            const std::vector<float> material = Table(row.frames, 1);
            const BuildParams p = row.rateHz == 0
                                      ? Live()
                                      : WithMaterial(Live(), material, row.frames, row.rateHz);
            Build(kind.builder, p);
            const std::vector<int> worlds = Net().OfClass(L"EVO_WORLD");
            // A fatal check: with no worlds at all the loop below would pass without checking
            // anything.
            ASSERT_EQ(static_cast<int>(worlds.size()), kind.worlds);
            for (const int w : worlds) {
                const auto& f = Net()[w].floats;
                EXPECT_NEAR(f.at(L"X_MIN"), row.xMin, row.tolerance);
                EXPECT_NEAR(f.at(L"X_MAX"), row.half, row.tolerance);
                // Compared exactly even in the rows with a tolerance, because both limits must be
                // the same float for the halves to meet without a gap or an overlap.
                EXPECT_EQ(f.at(L"Y_MIN"), f.at(L"X_MAX"));
                EXPECT_NEAR(f.at(L"Y_MAX"), row.yMax, row.tolerance);
                EXPECT_EQ(f.at(L"X_SMOOTH"), 80.0f);
                EXPECT_EQ(f.at(L"Y_SMOOTH"), 80.0f);
            }
        }
    }
}

// Checks the length arithmetic directly, without building a network, so very long files need no
// table in memory.
TEST(MaterialSpan, LongFilesKeepTheirLength)
{
    struct Row {
        int frames, rateHz;
        double lengthMs;
    };
    // 10 minutes at 96000 Hz: frames × 1000 is far beyond 32 bits.
    for (const Row& row : {Row{57600000, 96000, 600000.0}, Row{2147484, 96000, 22369.625},
                           Row{INT_MAX, 8000, 268435455.875}, Row{1, 192000, 1.0 / 192.0}}) {
        SCOPED_TRACE(row.frames);
        EXPECT_DOUBLE_EQ(FileLengthMs(row.frames, row.rateHz), row.lengthMs);
    }
    // 600000 ms gives a margin of 1000, a middle of 300000 and an end of 599000, all of which a
    // float holds exactly, hence the plain equality.
    const MaterialSpan tenMinutes = MaterialSpanOf(FileLengthMs(57600000, 96000));
    EXPECT_EQ(tenMinutes.xMin, 1000.0f);
    EXPECT_EQ(tenMinutes.xMax, 300000.0f);
    EXPECT_EQ(tenMinutes.yMin, 300000.0f);
    EXPECT_EQ(tenMinutes.yMax, 599000.0f);
}

// Individual i belongs to world i modulo the number of worlds, and owns two readers on the shared
// material. The test relies on object lists being in creation order, which is how it pairs
// individuals with readers.
TEST_F(EffectNetwork, EvoVocoderDealsTheIndividualsToTheWorldsInTurn)
{
    struct Row {
        VocoderKind kind;
        int load;
        std::vector<int> perWorld;
    };
    // Where the total does not divide evenly, the first worlds get one more: 32 individuals over
    // three worlds give 11, 11 and 10. The totals at the three loads are 32, 48 and 96 for vocals,
    // and 36, 56 and 96 for percussion.
    const Row rows[] = {
        {kVocal, 0, {11, 11, 10}},  {kVocal, 1, {16, 16, 16}},  {kVocal, 2, {32, 32, 32}},
        {kPercussion, 0, {18, 18}}, {kPercussion, 1, {28, 28}}, {kPercussion, 2, {48, 48}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.kind.name) + ", load " + std::to_string(row.load));
        Build(row.kind.builder, Live(row.load));
        const std::vector<int> worlds = Net().OfClass(L"EVO_WORLD");
        const std::vector<int> grains = Net().OfClass(L"EVO_GRAIN");
        const std::vector<int> readers = Net().OfClass(L"WAVE_READER");
        ASSERT_EQ(worlds.size(), row.perWorld.size());
        for (std::size_t w = 0; w < worlds.size(); ++w) {
            int count = 0;
            // A world's children also include its bands and its shelf, so the individuals have to
            // be picked out by key.
            for (const int child : Net()[worlds[w]].children)
                count += Net()[child].key == L"EVO_GRAIN" ? 1 : 0;
            EXPECT_EQ(count, row.perWorld[w]) << "world " << w;
        }
        // Fatal, since the loop below indexes the readers at 2i and 2i + 1.
        ASSERT_EQ(readers.size(), 2 * grains.size());
        const int material = Net().OfClass(L"WAVETABLE_REC")[0];
        // All readers, from every world, hang on the one recording, in the order they were made.
        EXPECT_EQ(Net()[material].children, readers);
        for (std::size_t i = 0; i < grains.size(); ++i) {
            const int g = grains[i];
            // With three worlds, individuals 0, 1 and 2 go to worlds 0, 1 and 2, and individual 3
            // starts again at world 0.
            EXPECT_EQ(Net()[g].parent, worlds[i % worlds.size()]);
            const int ra = readers[2 * i], rb = readers[2 * i + 1];
            // A gain of 1 means the individual's position is used unscaled, so the X and Y limits
            // of the world are read positions in the material.
            EXPECT_EQ(Net().InputOf(ra, L"POSITION").GainFrom(g, L"POS_X"), 1.0f);
            EXPECT_EQ(Net().InputOf(rb, L"POSITION").GainFrom(g, L"POS_Y"), 1.0f);
            // The individual hears both snippets; its constant stays 0.
            const auto& feedback = Net().InputOf(g, L"FEEDBACK");
            // The count rules out a third source that the two gain checks below would not notice.
            ASSERT_EQ(feedback.terms.size(), 2u);
            EXPECT_EQ(feedback.GainFrom(ra, L"OUTPUT"), 1.0f);
            EXPECT_EQ(feedback.GainFrom(rb, L"OUTPUT"), 1.0f);
            EXPECT_EQ(feedback.BaseSum(), 0.0f);
        }
    }
}

// Expected values of one FREQ_BAND object.
struct BandRow {
    float freqHz, width, weight;
};

// Expected values that differ from world to world within one vocoder.
struct WorldRow {
    // The worlds start at different offsets, all shorter than the common interval: 0, 6 and 12
    // against 25 for vocals, 0 and 8 against 15 for percussion.
    float initialMs;
    std::vector<BandRow> bands;
    // Parallel lists: entry i of one belongs to entry i of the other, so the first vocal world has
    // -60 at 122 Hz and 0 at 200 Hz. They must have the same length.
    std::vector<float> filterHz, filterDb;
    float outputGain;
};

// Expected values shared by all worlds of one vocoder, followed by the rows for the single worlds
// in creation order. The position and speed settings hold for both X and Y.
struct VocoderRow {
    VocoderKind kind;
    float intervalMs, premiumDecayMs;
    int positionReso;
    float speedMin, speedMax;
    int speedReso, shelfSize;
    std::vector<WorldRow> worlds;
};

TEST_F(EffectNetwork, EvoVocoderWorldsBandsShelvesAndFilters)
{
    const VocoderRow rows[] = {
        {kVocal,
         25.0f,
         265.0f,
         12000,
         500.0f,
         1210.0f,
         48,
         120,
         {{0.0f,
           {{400, 3, 1}, {900, 4, 1}, {1200, 4, 1.5f}},
           {122, 200, 850, 855, 1000, 1505},
           {-60, 0, -1, -6, -7, -30},
           3.0f},
          {6.0f,
           {{2000, 8, 1}, {3000, 8, 1}, {4000, 8, 1}},
           {1000, 1505, 4500, 5005},
           {-24, 0, 0, -24},
           3.0f},
          {12.0f,
           {{6000, 6, 1}, {11000, 3, 1.5f}},
           {4500, 5000, 10000, 19005},
           {-30, 0, 0, -6},
           2.7f}}},
        {kPercussion,
         15.0f,
         165.0f,
         15000,
         300.0f,
         1510.0f,
         51,
         30,
         {{0.0f,
           {{300, 4, 1}, {1000, 5, 1}, {2000, 5, 1}},
           {20, 40, 200, 400, 4000, 5000},
           {-60, 0, 0, -6, -6, -36},
           3.0f},
          {8.0f, {{4000, 5, 1}, {7000, 5, 1}, {12000, 3, 1}}, {4000, 5000}, {-24, 0}, 2.25f}}},
    };
    for (const VocoderRow& row : rows) {
        // The expected values are the same at both loads except for FFT_SIZE, so a setting that
        // starts to depend on the load shows up here.
        for (const int load : {0, 2}) {
            SCOPED_TRACE(std::string(row.kind.name) + ", load " + std::to_string(load));
            Build(row.kind.builder, Live(load));
            EXPECT_EQ(Net()[kClick].key, L"M_CLICK");
            EXPECT_EQ(Net()[kClick].ints.at(L"L_TRIGGER"), 1);
            EXPECT_EQ(Net()[kClick].ints.at(L"R_TRIGGER"), 2);
            EXPECT_EQ(Net()[kMouseX].ints.at(L"XY"), 0);
            EXPECT_EQ(Net()[kMouseY].ints.at(L"XY"), 1);

            const std::vector<int> worlds = Net().OfClass(L"EVO_WORLD");
            // Filters and their elements are matched to worlds by index, which holds as long as
            // the builder makes one of each per world, in world order.
            const std::vector<int> filters = Net().OfClass(L"FFT_FILTER");
            const std::vector<int> elements = Net().OfClass(L"FFT_ELEMENT");
            // The output compressor's element is made last, after those of any live sources, so it
            // is found from the end of the list.
            const int eo = Net().OfClass(L"COMP_ELEMENT").back();
            ASSERT_EQ(worlds.size(), row.worlds.size());
            ASSERT_EQ(filters.size(), row.worlds.size());
            for (std::size_t w = 0; w < worlds.size(); ++w) {
                SCOPED_TRACE(w);
                const WorldRow& expected = row.worlds[w];
                const auto& world = Net()[worlds[w]];
                EXPECT_EQ(world.floats.at(L"INTERVAL"), row.intervalMs);
                EXPECT_EQ(world.floats.at(L"INITIAL_TIME"), expected.initialMs);
                EXPECT_EQ(world.floats.at(L"MAX_GAIN"), 0.0f);
                EXPECT_EQ(world.floats.at(L"PREMIUM"), 0.0f);
                EXPECT_EQ(world.floats.at(L"PREMIUM_DECAY"), row.premiumDecayMs);
                EXPECT_EQ(world.ints.at(L"X_RESO"), row.positionReso);
                EXPECT_EQ(world.ints.at(L"Y_RESO"), row.positionReso);
                for (const wchar_t* speed : {L"SPD_X_", L"SPD_Y_"}) {
                    const std::wstring s = speed;
                    EXPECT_EQ(world.floats.at(s + L"SMOOTH"), 10.0f);
                    EXPECT_EQ(world.floats.at(s + L"MIN"), row.speedMin);
                    EXPECT_EQ(world.floats.at(s + L"MAX"), row.speedMax);
                    EXPECT_EQ(world.ints.at(s + L"RESO"), row.speedReso);
                }
                EXPECT_EQ(world.floats.at(L"AMP_SMOOTH"), 10.0f);
                EXPECT_EQ(world.floats.at(L"AMP_MIN"), 1.0f);
                EXPECT_EQ(world.floats.at(L"AMP_MAX"), 4.0f);
                EXPECT_EQ(world.ints.at(L"AMP_RESO"), 10);

                // Mouse x sets how hard it selects, mouse y how long winners
                // keep sounding.
                const auto& sensitivity = Net().InputOf(worlds[w], L"SENSITIVITY");
                // Over a mouse position of 0 to 1 the sensitivity runs from -99 to 99 and crosses
                // zero in the middle.
                EXPECT_EQ(sensitivity.GainFrom(kMouseX, L"POS"), 198.0f);
                EXPECT_EQ(sensitivity.BaseSum(), -99.0f);
                const auto& release = Net().InputOf(worlds[w], L"RELEASE");
                // From 20 at position 0 to 1820 at position 1, so the release never reaches zero
                // within the mouse's range.
                EXPECT_EQ(release.GainFrom(kMouseY, L"POS"), 1800.0f);
                EXPECT_EQ(release.BaseSum(), 20.0f);

                // Bands in order, then the shelf.
                const std::vector<int>& children = world.children;
                // At least one child per band and one for the shelf, checked before indexing. It
                // is not an exact count because the individuals are children of the world too.
                ASSERT_GE(children.size(), expected.bands.size() + 1);
                for (std::size_t b = 0; b < expected.bands.size(); ++b) {
                    const auto& band = Net()[children[b]];
                    ASSERT_EQ(band.key, L"FREQ_BAND");
                    EXPECT_EQ(band.floats.at(L"FREQ"), expected.bands[b].freqHz);
                    EXPECT_EQ(band.floats.at(L"WIDTH"), expected.bands[b].width);
                    EXPECT_EQ(band.floats.at(L"WEIGHT"), expected.bands[b].weight);
                }
                const auto& shelf = Net()[children[expected.bands.size()]];
                ASSERT_EQ(shelf.key, L"BOOKSHELF");
                EXPECT_EQ(shelf.ints.at(L"SIZE"), row.shelfSize);
                EXPECT_EQ(shelf.floats.at(L"THRESHOLD"), -40.0f);

                // OUT through the world's filter into the output compressor.
                EXPECT_EQ(Net()[filters[w]].ints.at(L"FFT_SIZE"), load == 2 ? 2 : 1);
                // The signal goes from the world's OUT into the filter and leaves through the
                // filter's element, not the filter itself. That is why the output gain below is
                // looked up from the element.
                EXPECT_EQ(Net().InputOf(filters[w], L"INPUT").GainFrom(worlds[w], L"OUT"), 1.0f);
                EXPECT_EQ(Net()[elements[w]].parent, filters[w]);
                // The whole list is compared, so a missing, extra or reordered filter point fails
                // as well as a wrong value.
                EXPECT_EQ(Net()[elements[w]].bulk.at(L"FREQ"), expected.filterHz);
                EXPECT_EQ(Net()[elements[w]].bulk.at(L"GAIN"), expected.filterDb);
                EXPECT_FLOAT_EQ(Net().InputOf(eo, L"INPUT").GainFrom(elements[w], L"OUTPUT"),
                                expected.outputGain);
            }
            for (const int send : {kSendL, kSendR})
                EXPECT_EQ(Net().InputOf(send, L"SEND").GainFrom(eo, L"OUTPUT"), 1.0f);
        }
    }
}

// Walks through four combinations of live and file sources. Every build makes a new network, so
// the index lists must be fetched again after each one; an index from an earlier build would point
// at an unrelated object.
TEST_F(EffectNetwork, EvoVocoderSources)
{
    const std::vector<float> model = Table(3000, 1), material = Table(4800, 1);
    for (const VocoderKind& kind : {kVocal, kPercussion}) {
        SCOPED_TRACE(kind.name);

        // Both live, each with its input: four receivers, the model's first.
        Build(kind.builder, Live());
        std::vector<int> recv = Net().OfClass(L"AUDIO_RECEIVE");
        std::vector<int> elements = Net().OfClass(L"COMP_ELEMENT");
        ASSERT_EQ(recv.size(), 4u);
        // In creation order: the model's compressor, the material's, then the output's.
        ASSERT_EQ(elements.size(), 3u);
        const int e1 = elements[0], e2 = elements[1];
        // Receivers 0 and 1 belong to the model, 2 and 3 to the material.
        for (int r = 0; r < 2; ++r) {
            EXPECT_EQ(Net().InputOf(e1, L"INPUT").GainFrom(recv[r], L"RECEIVE"), 4.0f);
            EXPECT_EQ(Net().InputOf(e2, L"INPUT").GainFrom(recv[r + 2], L"RECEIVE"), 4.0f);
        }
        const int ring = Net().OfClass(L"WAVETABLE_REC")[0];
        // The recording holds 10000 ms, the length from which the live read ranges of 1000 to 9000
        // follow. Changing one without the other would move the readers relative to the
        // recording's ends.
        EXPECT_EQ(Net()[ring].floats.at(L"BUF_SIZE"), 10000.0f);
        EXPECT_EQ(Net()[ring].floats.at(L"MASK_TIME"), 20.0f);
        EXPECT_EQ(Net()[ring].ints.at(L"ACCURACY"), 0);
        EXPECT_EQ(Net().InputOf(ring, L"INPUT").GainFrom(e2, L"OUTPUT"), 1.0f);
        for (const int c : Net().OfClass(L"COMPRESSOR")) {
            const auto& comp = Net()[c];
            // The last compressor is the output stage, which has a higher threshold, linked
            // channels and a shorter lookahead than the two source compressors.
            const bool output = c == Net().OfClass(L"COMPRESSOR").back();
            EXPECT_EQ(comp.floats.at(L"THRESHOLD"), output ? -10.0f : -18.0f);
            EXPECT_EQ(comp.floats.at(L"RATIO"), 10.0f);
            EXPECT_EQ(comp.ints.at(L"TYPE"), 0);
            EXPECT_EQ(comp.ints.at(L"LINK"), output ? 1 : 0);
            EXPECT_EQ(comp.floats.at(L"ATTACK"), 3.0f);
            EXPECT_EQ(comp.floats.at(L"RELEASE"), 30.0f);
            EXPECT_EQ(comp.floats.at(L"LOOKAHEAD"), output ? 1.0f : 2.0f);
        }
        for (const int w : Net().OfClass(L"EVO_WORLD"))
            EXPECT_EQ(Net().InputOf(w, L"SOURCE").GainFrom(e1, L"OUTPUT"), 1.0f);
        // Four objects per world (the world, its shelf, its filter and the filter's element) plus
        // the bands of all worlds: 3 + 3 + 2 = 8 for vocals, 3 + 3 = 6 for percussion.
        const int worldObjects = kind.worlds == 3 ? 3 * 4 + 8 : 2 * 4 + 6;
        // The fixed 16 are the five objects made first, four receivers, three compressors with an
        // element each, and the recording. Each individual adds three: itself and two readers. An
        // exact total catches stray objects that no other check looks at.
        EXPECT_EQ(Net().Objects().size(),
                  static_cast<std::size_t>(16 + worldObjects + 3 * Net().Count(L"EVO_GRAIN")));

        // Both live, sharing one input: two receivers feed both compressors.
        BuildParams shared = Live();
        // With this flag set, a live material has no input of its own and takes the model's pair
        // of receivers.
        shared.noSecondLiveInput = 1;
        Build(kind.builder, shared);
        recv = Net().OfClass(L"AUDIO_RECEIVE");
        elements = Net().OfClass(L"COMP_ELEMENT");
        ASSERT_EQ(recv.size(), 2u);
        for (const int e : {elements[0], elements[1]})
            for (const int r : recv)
                EXPECT_EQ(Net().InputOf(e, L"INPUT").GainFrom(r, L"RECEIVE"), 4.0f);

        // Both files: the model loops at its own speed and enters the worlds
        // with the effect's gain; the material is a plain table.
        Build(kind.builder,
              WithMaterial(WithModel(Live(), model, 3000, 22050), material, 4800, 44100));
        EXPECT_EQ(Net().Count(L"AUDIO_RECEIVE"), 0);
        const int voice = Net().OfClass(L"WT_OSC_OUT")[0];
        const auto& player = Net()[Net()[voice].parent];
        EXPECT_EQ(player.bulk.at(L"TABLE"), model);
        // The base pitch equals the constant on the voice's PITCH input below, a ratio of 1, which
        // is what keeps the file at its original speed whatever its sampling rate.
        EXPECT_EQ(player.floats.at(L"BASE_PITCH"), 2200.0f);
        EXPECT_EQ(player.ints.at(L"SAMPLING_RATE"), 22050);
        EXPECT_EQ(Net()[voice].ints.at(L"TRIGGER"), 5);
        EXPECT_EQ(Net().InputOf(voice, L"PITCH").BaseSum(), 2200.0f);
        // The voice feeds the worlds directly, with no compressor in between, at 1.0 for vocals
        // and 0.5 for percussion.
        for (const int w : Net().OfClass(L"EVO_WORLD"))
            EXPECT_EQ(Net().InputOf(w, L"SOURCE").GainFrom(voice, L"OUTPUT"), kind.fileModelGain);
        const int table = Net().OfClass(L"WAVETABLE")[0];
        EXPECT_EQ(Net()[table].bulk.at(L"TABLE"), material);
        EXPECT_EQ(Net()[table].ints.at(L"SAMPLING_RATE"), 44100);
        EXPECT_EQ(Net()[table].ints.at(L"ACCURACY"), 0);
        EXPECT_EQ(Net().Count(L"WAVETABLE_REC"), 0);

        // A model file and a live material of its own: the material's pair
        // is the network's first.
        Build(kind.builder, WithModel(Live(), model, 3000, 22050));
        recv = Net().OfClass(L"AUDIO_RECEIVE");
        ASSERT_EQ(recv.size(), 2u);
        // A model file needs no compressor, so element 0 is now the material's, whereas it was the
        // model's when both were live.
        for (const int r : recv)
            EXPECT_EQ(
                Net().InputOf(Net().OfClass(L"COMP_ELEMENT")[0], L"INPUT").GainFrom(r, L"RECEIVE"),
                4.0f);
    }
}

// The model is a file and so opens no receivers. A live material that may not open its own then
// has nothing to share, and the builder must throw. With a live model the same flag is accepted,
// as the source test shows.
TEST_F(EffectNetwork, EvoVocoderRefusesALiveMaterialWithoutAnInput)
{
    const std::vector<float> model = Table(3000, 1);
    BuildParams p = WithModel(Live(), model, 3000, 44100);
    p.noSecondLiveInput = 1;
    for (const VocoderKind& kind : {kVocal, kPercussion}) {
        SCOPED_TRACE(kind.name);
        // Clears what an earlier build left in the engine, since this test calls the builder
        // itself.
        engine.ClearCalcObjects();
        try {
            kind.builder(p, &engine, 0);
            // Reached only if the builder returns normally, which would otherwise let the test
            // pass unnoticed.
            ADD_FAILURE() << "built";
        } catch (const dorve::Exception& e) {
            // Compared character for character, so rewording the message in the builder means
            // changing it here too.
            EXPECT_STREQ(e.text, L"オーディオソース2が使用できるオーディオ入力がありません");
        }
    }
}

// Theremin objects in creation order.
constexpr int kTable = 0, kThereminX = 1, kThereminY = 2, kThereminSendL = 3, kThereminSendR = 4,
              kProbe = 5;

// Follows the theremin from the mouse-driven probe into the world, and from each individual
// through its player, comb and amplitude modulation. Objects of the same class are paired with
// voices by creation order throughout.
TEST_F(EffectNetwork, EvoThereminProbeWorldAndVoices)
{
    const std::vector<float> sound = Table(5000, 1);
    for (const int load : {0, 1, 2}) {
        const int voices = std::vector<int>{40, 60, 100}[static_cast<std::size_t>(load)];
        SCOPED_TRACE(load);
        Build(BuildEvoTheremin, WithModel(Live(load), sound, 5000, 32000));
        // The fixed 14 are the six objects named above, the world, two bands, the shelf, and two
        // echo lines with a tap each. A voice has eight: individual, tone, player, comb line, its
        // tap, carrier, modulator and the parent of those two. At load 0 that is 14 + 8 × 40 =
        // 334.
        EXPECT_EQ(Net().Objects().size(), static_cast<std::size_t>(14 + 8 * voices));
        EXPECT_EQ(Net().Count(L"M_CLICK"), 0);
        EXPECT_EQ(Net().Count(L"AUDIO_RECEIVE"), 0);
        EXPECT_EQ(Net()[kThereminX].ints.at(L"XY"), 0);
        EXPECT_EQ(Net()[kThereminY].ints.at(L"XY"), 1);

        const auto& table = Net()[kTable];
        ASSERT_EQ(table.key, L"WAVETABLE_OSC");
        EXPECT_EQ(table.bulk.at(L"TABLE"), sound);
        EXPECT_EQ(table.ints.at(L"SAMPLING_RATE"), 32000);
        EXPECT_EQ(table.ints.at(L"ACCURACY"), 0);
        EXPECT_EQ(table.floats.at(L"BASE_PITCH"), 440.0f);

        // The probe spans the individuals' X range: 8000 Hz at the left
        // edge, 12000 Hz at the right.
        const auto& probe = Net()[kProbe];
        ASSERT_EQ(probe.key, L"OSCILLATOR");
        EXPECT_EQ(probe.ints.at(L"WAVEFORM"), 2);
        EXPECT_EQ(Net().InputOf(kProbe, L"PW").BaseSum(), 75.0f);
        const auto& pitch = Net().InputOf(kProbe, L"PITCH");
        EXPECT_EQ(pitch.BaseSum(), 8000.0f);
        // The base plus the mouse's gain is the pitch at position 1, so the gain itself must be
        // 4000.
        EXPECT_EQ(pitch.BaseSum() + pitch.GainFrom(kThereminX, L"POS"), 12000.0f);

        const int ew = Net().OfClass(L"EVO_WORLD")[0];
        const auto& world = Net()[ew];
        const auto& f = world.floats;
        const auto& i = world.ints;
        EXPECT_EQ(f.at(L"INTERVAL"), 10.0f);
        EXPECT_EQ(f.at(L"INITIAL_TIME"), 0.0f);
        EXPECT_EQ(f.at(L"MAX_GAIN"), 0.0f);
        EXPECT_EQ(f.at(L"PREMIUM"), 10.0f);
        EXPECT_EQ(f.at(L"PREMIUM_DECAY"), 565.0f);
        // The five settings groups share the same key suffixes, so each is checked through its
        // prefix.
        struct Gene {
            const wchar_t* prefix;
            float smooth, min, max;
            int reso;
        };
        // The X limits must stay equal to the probe's pitch range, because the voices use POS_X
        // directly as the pitch of their tones.
        for (const Gene& g : {Gene{L"X_", 70, 8000, 12000, 4000}, Gene{L"Y_", 10, 0, 1, 1},
                              Gene{L"SPD_X_", 10, 0, 1131, 20}, Gene{L"SPD_Y_", 10, 0, 2, 1},
                              Gene{L"AMP_", 10, 1, 4, 1}}) {
            const std::wstring p = g.prefix;
            EXPECT_EQ(f.at(p + L"SMOOTH"), g.smooth);
            EXPECT_EQ(f.at(p + L"MIN"), g.min);
            EXPECT_EQ(f.at(p + L"MAX"), g.max);
            EXPECT_EQ(i.at(p + L"RESO"), g.reso);
        }
        EXPECT_EQ(Net().InputOf(ew, L"RELEASE").BaseSum(), 200.0f);
        // No terms at all: the release is fixed here, whereas mouse y controls it in the vocoders.
        EXPECT_EQ(Net().InputOf(ew, L"RELEASE").terms.size(), 0u);
        const auto& sensitivity = Net().InputOf(ew, L"SENSITIVITY");
        // Falls from 50 at mouse position 0 to 0 at position 1, and unlike in the vocoders never
        // becomes negative.
        EXPECT_EQ(sensitivity.BaseSum(), 50.0f);
        EXPECT_EQ(sensitivity.GainFrom(kThereminY, L"POS"), -50.0f);
        // The probe takes the place that the model has in the vocoders.
        EXPECT_EQ(Net().InputOf(ew, L"SOURCE").GainFrom(kProbe, L"OUTPUT"), 1.0f);
        const std::vector<int> bands = Net().OfClass(L"FREQ_BAND");
        ASSERT_EQ(bands.size(), 2u);
        EXPECT_EQ(world.children[0], bands[0]);
        EXPECT_EQ(world.children[1], bands[1]);
        // The middle of the 8000 to 12000 range; the second band lies at twice that.
        EXPECT_EQ(Net()[bands[0]].floats.at(L"FREQ"), 10000.0f);
        EXPECT_EQ(Net()[bands[0]].floats.at(L"WIDTH"), 8.0f);
        EXPECT_EQ(Net()[bands[0]].floats.at(L"WEIGHT"), 1.5f);
        EXPECT_EQ(Net()[bands[1]].floats.at(L"FREQ"), 20000.0f);
        EXPECT_EQ(Net()[bands[1]].floats.at(L"WIDTH"), 8.0f);
        EXPECT_EQ(Net()[bands[1]].floats.at(L"WEIGHT"), 1.0f);
        const auto& shelf = Net()[world.children[2]];
        ASSERT_EQ(shelf.key, L"BOOKSHELF");
        EXPECT_EQ(shelf.ints.at(L"SIZE"), 50);
        EXPECT_EQ(shelf.floats.at(L"THRESHOLD"), -60.0f);

        // Two echoes, then a comb per voice; every line has one tap.
        const std::vector<int> lines = Net().OfClass(L"DELAY_BODY");
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 + voices));
        for (std::size_t l = 0; l < lines.size(); ++l) {
            // The two echoes are made before the combs, so the comb of voice v is line v + 2.
            const bool echo = l < 2;
            const auto& line = Net()[lines[l]];
            ASSERT_EQ(line.children.size(), 1u);
            const auto& tap = Net()[line.children[0]];
            // The longest time exceeds the tap's time by 6 in both cases, 231 over 225 and 31 over
            // 25.
            EXPECT_EQ(line.floats.at(L"MAX_TIME"), echo ? 231.0f : 31.0f);
            EXPECT_EQ(tap.floats.at(L"TIME"), echo ? 225.0f : 25.0f);
            EXPECT_EQ(tap.floats.at(L"FEED_BACK"), echo ? 50.2f : 0.2f);
        }
        for (const auto& [send, line] :
             {std::pair{kThereminSendL, lines[0]}, std::pair{kThereminSendR, lines[1]}}) {
            const auto& in = Net().InputOf(send, L"SEND");
            // Each side hears its echo at half level on top of the undelayed signal, which passes
            // through the line's THRU.
            EXPECT_EQ(in.GainFrom(Net()[line].children[0], L"OUTPUT"), 0.5f);
            EXPECT_EQ(in.GainFrom(line, L"THRU"), 1.0f);
        }

        const std::vector<int> grains = Net().OfClass(L"EVO_GRAIN");
        const std::vector<int> oscillators = Net().OfClass(L"OSCILLATOR");
        const std::vector<int> players = Net().OfClass(L"WT_OSC_OUT");
        const std::vector<int> carriers = Net().OfClass(L"AM_CARRIER");
        const std::vector<int> modulators = Net().OfClass(L"AM_MODULATOR");
        ASSERT_EQ(grains.size(), static_cast<std::size_t>(voices));
        // One more than the voices, because the probe is an oscillator too and comes first. The
        // tone of voice v is therefore oscillator v + 1.
        ASSERT_EQ(oscillators.size(), static_cast<std::size_t>(voices + 1));
        for (std::size_t v = 0; v < grains.size(); ++v) {
            const int g = grains[v], tone = oscillators[v + 1], wo = players[v];
            const int comb = lines[v + 2], ctap = Net()[comb].children[0];
            EXPECT_EQ(Net()[g].parent, ew);
            EXPECT_EQ(Net()[tone].ints.at(L"WAVEFORM"), 2);
            EXPECT_EQ(Net().InputOf(tone, L"PW").BaseSum(), 75.0f);
            // The tone has the probe's waveform and pulse width, and its pitch covers the same
            // range. It goes back to the individual as FEEDBACK, while the table player provides
            // the voice's sound.
            EXPECT_EQ(Net().InputOf(tone, L"PITCH").GainFrom(g, L"POS_X"), 1.0f);
            EXPECT_EQ(Net().InputOf(g, L"FEEDBACK").GainFrom(tone, L"OUTPUT"), 1.0f);
            // 300 to 700 against the table's 440 as X runs from 8000 to
            // 12000.
            EXPECT_EQ(Net()[wo].parent, kTable);
            EXPECT_EQ(Net().InputOf(wo, L"PITCH").GainFrom(g, L"POS_X"), 0.1f);
            EXPECT_EQ(Net().InputOf(wo, L"PITCH").BaseSum(), -500.0f);
            EXPECT_EQ(Net()[wo].ints.at(L"TYPE"), 0);
            EXPECT_EQ(Net()[wo].ints.at(L"TRIGGER"), 0);
            EXPECT_EQ(Net().InputOf(comb, L"INPUT").GainFrom(wo, L"OUTPUT"), 1.0f);
            // The carrier takes the comb's delayed tap, not its undelayed signal.
            EXPECT_EQ(Net().InputOf(carriers[v], L"INPUT").GainFrom(ctap, L"OUTPUT"), 1.0f);
            EXPECT_EQ(Net()[modulators[v]].ints.at(L"MODE"), 0);
            // Carrier and modulator act as a pair through their common parent, so it is the
            // individual's EVAL that shapes the level of its own voice.
            EXPECT_EQ(Net()[modulators[v]].parent, Net()[carriers[v]].parent);
            EXPECT_EQ(Net().InputOf(modulators[v], L"INPUT").GainFrom(g, L"EVAL"), 1.0f);
        }
    }
}

// Voice v of n enters the left echo at 0.1 × v / n and the right one at 0.1 × (1 - v / n), so the
// two gains add up to 0.1 for every row below.
TEST_F(EffectNetwork, EvoThereminPansItsVoicesByIndex)
{
    const std::vector<float> sound = Table(5000, 1);
    Build(BuildEvoTheremin, WithModel(Live(1), sound, 5000, 44100));
    const std::vector<int> lines = Net().OfClass(L"DELAY_BODY");
    const std::vector<int> carriers = Net().OfClass(L"AM_CARRIER");
    ASSERT_EQ(carriers.size(), 60u);
    struct Row {
        std::size_t voice;
        float left, right;
    };
    // Voice 0 is wholly on the right and voice 30 of 60 in the middle. The division is by 60, not
    // 59, so the last voice keeps a sixtieth of its level on the right instead of reaching the far
    // left.
    for (const Row& row : {Row{0, 0.0f, 0.1f}, Row{30, 0.05f, 0.05f},
                           Row{59, 0.1f * 59.0f / 60.0f, 0.1f * 1.0f / 60.0f}}) {
        SCOPED_TRACE(row.voice);
        EXPECT_FLOAT_EQ(Net().InputOf(lines[0], L"INPUT").GainFrom(carriers[row.voice], L"OUTPUT"),
                        row.left);
        EXPECT_FLOAT_EQ(Net().InputOf(lines[1], L"INPUT").GainFrom(carriers[row.voice], L"OUTPUT"),
                        row.right);
    }
}

} // namespace
