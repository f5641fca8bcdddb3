// The networks the builders ask of the engine, read back through a
// recording wrapper around the client: counts of objects, band frequencies,
// tap times, sizes and every figure the effects are defined by. Each network
// is also prepared, so the engine accepts what was recorded.

#include "EffectNetwork.h"

#include "plugins/varno1/EffectBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// 300 Hz × 40^(k/n) in double precision.
double BandHz(int k, int n)
{
    // The cast keeps k / n from being an integer division, which would give 0 for every k below n.
    // Bands count from 1, so k = n lands on 12000 Hz and 300 Hz itself is never a band.
    return 300.0 * std::pow(40.0, static_cast<double>(k) / n);
}

TEST_F(EffectNetwork, VocoderBandsAndTheirChains)
{
    struct Row {
        int load, bands;
        double firstHz, secondHz;
    };
    // Doubling the bands halves the step on the logarithmic scale, so the second of 20 bands
    // equals the first of 10, 433.84 Hz.
    for (const Row& row :
         {Row{0, 10, 433.84, 627.38}, Row{1, 20, 360.76, 433.84}, Row{2, 32, 336.66, 377.79}}) {
        SCOPED_TRACE(row.load);
        Build(BuildVocoder, Live(row.load));
        const std::vector<int> gabor = Net().OfClass(L"GABOR_FILTER");
        ASSERT_EQ(static_cast<int>(gabor.size()), row.bands);
        EXPECT_NEAR(Net()[gabor[0]].floats.at(L"FREQ"), row.firstHz, 0.01);
        EXPECT_NEAR(Net()[gabor[1]].floats.at(L"FREQ"), row.secondHz, 0.01);
        EXPECT_NEAR(Net()[gabor.back()].floats.at(L"FREQ"), 12000.0, 0.01);
        for (int k = 1; k <= row.bands; ++k) {
            const auto& band = Net()[gabor[static_cast<std::size_t>(k - 1)]];
            // The tolerance is relative because the recorded value is a float, whose rounding
            // error grows with the frequency: at 12000 Hz it allows 0.012 Hz.
            EXPECT_NEAR(band.floats.at(L"FREQ"), BandHz(k, row.bands), 1e-6 * BandHz(k, row.bands));
            EXPECT_EQ(band.floats.at(L"WIDTH"), 8.0f);
        }
        EXPECT_EQ(Net().Count(L"FILTER"), 3 * row.bands);
        // The shift matrix comes first, followed by one matrix for each band, which is why index 0
        // is read below.
        EXPECT_EQ(Net().Count(L"AM_MATRIX"), 1 + row.bands);
        EXPECT_EQ(Net().Count(L"COMPRESSOR"), 4);
        // The shift matrix holds its modulator and one carrier per band.
        EXPECT_EQ(Net()[Net().OfClass(L"AM_MATRIX")[0]].children.size(),
                  static_cast<std::size_t>(1 + row.bands));
        // Every band enters the mix with 1/B.
        const int ex = Net().OfClass(L"COMP_ELEMENT")[2];
        EXPECT_EQ(Net().InputOf(ex, L"INPUT").terms.size(), static_cast<std::size_t>(row.bands));
        // The gains shrink as bands are added, 0.1 each at load 0 and 0.05 at load 1, so the
        // summed weight stays 1.
        EXPECT_FLOAT_EQ(Net().InputOf(ex, L"INPUT").terms[0].gain,
                        1.0f / static_cast<float>(row.bands));
    }
}

TEST_F(EffectNetwork, VocoderCarrierSpeedFollowsXOnlyWithACarrierFile)
{
    // The object number of the mouse x reader, which the builder creates first.
    const int mxObject = 0;
    Build(BuildVocoder, Live());
    for (const auto& object : Net().Objects())
        for (const auto& [name, input] : object.inputs)
            for (const auto& term : input.terms)
                EXPECT_NE(term.source, mxObject) << "a live carrier leaves x unconnected";

    // The two tables differ in length, and their rates differ below, so exchanging model and
    // carrier would fail the checks. BuildParams holds bare pointers to them, so the vectors have
    // to outlive the build.
    const std::vector<float> model = Table(1000, 1), carrier = Table(2000, 1);
    BuildParams p = Live();
    p.table1 = model.data();
    p.table1Frames = 1000;
    p.table1Rate = 44100;
    p.table2 = carrier.data();
    p.table2Frames = 2000;
    p.table2Rate = 22050;
    Build(BuildVocoder, p);
    const std::vector<int> voices = Net().OfClass(L"WT_OSC_OUT");
    ASSERT_EQ(voices.size(), 2u);
    // The model plays at a fixed pitch of 1000, while the carrier's is 500 + 1500 · x, from 500 at
    // the left edge to 2000 at the right.
    EXPECT_EQ(Net().InputOf(voices[0], L"PITCH").BaseSum(), 1000.0f);
    const auto& pitch = Net().InputOf(voices[1], L"PITCH");
    EXPECT_EQ(pitch.GainFrom(mxObject, L"POS"), 1500.0f);
    EXPECT_EQ(pitch.BaseSum(), 500.0f);
    // The voice only carries the pitch; its parent holds the table and the sampling rate.
    const auto& carrierPlayer = Net()[Net()[voices[1]].parent];
    EXPECT_EQ(carrierPlayer.ints.at(L"SAMPLING_RATE"), 22050);
    EXPECT_EQ(carrierPlayer.bulk.at(L"TABLE"), carrier);
    // With both sources read from tables, no live input may remain.
    EXPECT_EQ(Net().Count(L"AUDIO_RECEIVE"), 0);
}

TEST_F(EffectNetwork, FmVocoderBandsTapsAndFeedback)
{
    Build(BuildFmCrossVocoder, Live(0));
    const std::vector<int> osc = Net().OfClass(L"OSCILLATOR");
    ASSERT_EQ(osc.size(), 24u);
    // The oscillators lie on the same 300 · 40^(k/n) scale with n = 24, two per band. The band's
    // filter sits at their arithmetic mean: (349.84 + 407.97) / 2 = 378.91.
    EXPECT_NEAR(Net().InputOf(osc[0], L"PITCH").BaseSum(), 349.84, 0.01);
    EXPECT_NEAR(Net().InputOf(osc[1], L"PITCH").BaseSum(), 407.97, 0.01);
    EXPECT_NEAR(Net()[Net().OfClass(L"GABOR_FILTER")[0]].floats.at(L"FREQ"), 378.91, 0.01);
    const std::vector<int> taps = Net().OfClass(L"DELAY_TAP");
    // The times follow 300 + 700 · (j/6)², so the gaps widen: tap 3 gives 300 + 700 · 0.25 = 475.
    const double tapMs[] = {300.0, 319.44, 377.78, 475.0, 611.11, 786.11};
    ASSERT_EQ(taps.size(), 6u);
    for (std::size_t j = 0; j < taps.size(); ++j) {
        EXPECT_NEAR(Net().InputOf(taps[j], L"TIME").BaseSum(), tapMs[j], 0.005);
        EXPECT_EQ(Net()[taps[j]].ints.at(L"ACCURACY"), 1);
    }

    Build(BuildFmCrossVocoder, Live(2));
    constexpr int kBands = 20;
    EXPECT_EQ(Net().Count(L"OSCILLATOR"), 2 * kBands);
    EXPECT_EQ(Net().Count(L"DELAY_TAP"), 10);
    const std::vector<int> matrices = Net().OfClass(L"AM_MATRIX");
    // The first matrix belongs to the feedback path and its first child is the feedback carrier.
    // The matrices after it belong to the bands, so the loop below starts at 1.
    const int fbc = Net()[matrices[0]].children[0];
    const std::vector<int> heavyTaps = Net().OfClass(L"DELAY_TAP");
    const auto& feedback = Net().InputOf(fbc, L"INPUT");
    // Every band patches all the taps again, so ten taps and 20 bands make 200 terms. GainFrom
    // adds up repeated patches, which is why each tap shows a total of 20.
    EXPECT_EQ(feedback.terms.size(), 10u * kBands);
    for (const int tap : heavyTaps)
        EXPECT_EQ(feedback.GainFrom(tap, L"OUTPUT"), static_cast<float>(kBands));
    const int eo = Net().OfClass(L"COMP_ELEMENT")[1];
    const int dl = Net().OfClass(L"DELAY_BODY")[0];
    for (std::size_t b = 1; b < matrices.size(); ++b) {
        const int vbc = Net()[matrices[b]].children[0];
        EXPECT_FLOAT_EQ(Net().InputOf(eo, L"INPUT").GainFrom(vbc, L"OUTPUT"), 0.15f);
        EXPECT_FLOAT_EQ(Net().InputOf(dl, L"INPUT").GainFrom(vbc, L"OUTPUT"), 0.05f);
    }
    // These totals also build up once per band, to 0.2 and -0.002. Repeated float additions round,
    // so an exact comparison would be too strict.
    EXPECT_NEAR(Net().InputOf(eo, L"INPUT").GainFrom(fbc, L"OUTPUT"), 0.01 * kBands, 1e-6);
    EXPECT_NEAR(Net().InputOf(dl, L"INPUT").GainFrom(fbc, L"OUTPUT"), -0.0001 * kBands, 1e-8);
    for (const int o : Net().OfClass(L"OSCILLATOR")) {
        // The delayed signal modulates every oscillator's pitch, which makes the feedback path
        // reach back into the bank.
        EXPECT_EQ(Net().InputOf(o, L"PITCH").GainFrom(fbc, L"OUTPUT"), 1000.0f);
        EXPECT_EQ(Net().InputOf(o, L"PW").GainFrom(0, L"POS"), 50.0f);
        EXPECT_EQ(Net()[o].ints.at(L"WAVEFORM"), 2);
    }
}

TEST_F(EffectNetwork, EchoScratchTapsSpanTheirRanges)
{
    Build(BuildEchoScratch, Live());
    // Object numbers in creation order. Here y comes before x.
    const int my = 1, mx = 2;
    const std::vector<int> osc = Net().OfClass(L"OSCILLATOR");
    const std::vector<int> taps = Net().OfClass(L"DELAY_TAP");
    const std::vector<int> lines = Net().OfClass(L"DELAY_BODY");
    ASSERT_EQ(osc.size(), 10u);
    ASSERT_EQ(taps.size(), 10u);
    ASSERT_EQ(lines.size(), 2u);
    for (const int line : lines)
        EXPECT_EQ(Net()[line].floats.at(L"MAX_TIME"), 2000.0f);
    for (int j = 0; j < 10; ++j) {
        SCOPED_TRACE(j);
        const auto& o = Net()[osc[static_cast<std::size_t>(j)]];
        // Ten steps of 36 degrees spread the oscillators evenly over one full turn, the last
        // starting at 324.
        EXPECT_EQ(o.floats.at(L"INITIAL_PHASE"), 36.0f * static_cast<float>(j));
        const auto& pitch = Net().InputOf(osc[static_cast<std::size_t>(j)], L"PITCH");
        EXPECT_EQ(pitch.GainFrom(my, L"POS"), 2.0f);
        // Each oscillator runs slightly faster than the one before, so the even phase spacing
        // drifts apart; the mouse adds up to 2 to all of them alike.
        EXPECT_FLOAT_EQ(pitch.BaseSum(), 0.05f * static_cast<float>(j));
        const int tap = taps[static_cast<std::size_t>(j)];
        const auto& time = Net().InputOf(tap, L"TIME");
        // Tap 0 ranges from 1.45 to 137.8 ms and tap 9 from 14.5 to 1378.2 ms. With its wobble of
        // 13.8 the longest still fits the line's 2000 ms.
        const double wobble = (j + 3) * 15.0 / 13.0, shortest = (j + 1) * 16.0 / 11.0,
                     longest = (j + 1) * 1516.0 / 11.0;
        EXPECT_NEAR(time.GainFrom(osc[static_cast<std::size_t>(j)], L"OUTPUT"), wobble, 1e-4);
        EXPECT_NEAR(time.BaseSum(), shortest, 1e-5);
        // The constant plus the mouse gain is the time at x = 1, the far end of the range.
        EXPECT_NEAR(time.BaseSum() + time.GainFrom(mx, L"POS"), longest, 1e-3);
        // Even taps read the first line and odd taps the second.
        EXPECT_EQ(Net()[tap].parent, lines[static_cast<std::size_t>(j % 2)]);
    }
}

TEST_F(EffectNetwork, BoxScratchSizesAndLatency)
{
    struct Row {
        int irFrames, sizeCode;
        double latencyMs;
    };
    // The latency is 20 ms plus one block at 9000 Hz, the lowest rate at load 1. Size code 1 means
    // a block of 128 frames: 128 / 9 + 20 = 34.222 ms.
    for (const Row& row : {Row{1279, 1, 34.222}, Row{4800, 3, 76.889}, Row{10240, 5, 247.556}}) {
        SCOPED_TRACE(row.irFrames);
        const std::vector<float> ir = Table(row.irFrames, 2), source = Table(3000, 2);
        BuildParams p = Live(1);
        p.table1 = source.data();
        p.table1Frames = 3000;
        p.table1Rate = 44100;
        p.table2 = ir.data();
        p.table2Frames = row.irFrames;
        p.table2Rate = 48000;
        Build(BuildBoxScratch, p, 0);
        EXPECT_EQ(Net().Objects().size(), 26u);
        EXPECT_EQ(Net()[Net().OfClass(L"CONVOLVER")[0]].ints.at(L"FFT_SIZE"), row.sizeCode);
        const int rs = Net().OfClass(L"RESAMPLER")[0];
        const std::vector<int> inverse = Net().OfClass(L"INVERSE");
        const std::vector<int> taps = Net().OfClass(L"DELAY_TAP");
        ASSERT_EQ(taps.size(), 2u);
        // Each size code doubles the block: 1 gives 128 frames, 3 gives 512 and 5 gives 2048.
        const float block = static_cast<float>(1 << (row.sizeCode + 6));
        for (std::size_t side = 0; side < 2; ++side) {
            EXPECT_NEAR(Net()[Net().OfClass(L"DELAY_BODY")[side]].floats.at(L"MAX_TIME"),
                        row.latencyMs, 0.001);
            const auto& time = Net().InputOf(taps[side], L"TIME");
            EXPECT_NEAR(time.BaseSum(), row.latencyMs, 0.001);
            // The constant covers the longest delay, and both terms are subtracted from it: the
            // block's duration, through the inverse, and the latency the resampler reports. A
            // positive gain on either could push the time past MAX_TIME, which equals the
            // constant.
            EXPECT_EQ(time.GainFrom(inverse[side], L"OUTPUT"), -block * 1000.0f);
            EXPECT_EQ(time.GainFrom(rs, L"LATENCY_OUT"), -1.0f);
            const auto& impulse = Net()[Net().OfClass(L"CONVOLVER_ELEMENT")[side]];
            // The impulse table is planar, all left frames and then all right, so each side takes
            // irFrames values starting at side · irFrames.
            EXPECT_EQ(impulse.bulk.at(L"IR"),
                      std::vector<float>(ir.begin() + static_cast<long>(side) * row.irFrames,
                                         ir.begin() + static_cast<long>(side + 1) * row.irFrames));
        }
        // A stereo source plays its left plane only.
        const std::vector<int> players = Net().OfClass(L"WAVETABLE_OSC");
        ASSERT_EQ(players.size(), 1u);
        EXPECT_EQ(Net()[players[0]].bulk.at(L"TABLE"),
                  std::vector<float>(source.begin(), source.begin() + 3000));

        Build(BuildBoxScratch, p, 1);
        // The six objects fewer than in variant 0 match its two delay lines, two taps and two
        // inverses, the parts that level out the latency.
        EXPECT_EQ(Net().Objects().size(), 20u);
        EXPECT_EQ(Net().Count(L"DELAY_BODY"), 0);
        EXPECT_EQ(Net().Count(L"INVERSE"), 0);
    }
}

TEST_F(EffectNetwork, BoxScratchRateRangeFollowsTheLoad)
{
    const std::vector<float> ir = Table(512, 2);
    const float lowest[] = {8000.0f, 9000.0f, 10000.0f},
                highest[] = {56000.0f, 80000.0f, 100000.0f};
    for (int load = 0; load <= 2; ++load) {
        SCOPED_TRACE(load);
        // The first table stays unset, so the source is live and only the impulse response comes
        // from a table.
        BuildParams p = Live(load);
        p.table2 = ir.data();
        p.table2Frames = 512;
        p.table2Rate = 48000;
        Build(BuildBoxScratch, p, 1);
        const int rs = Net().OfClass(L"RESAMPLER")[0];
        EXPECT_EQ(Net()[rs].floats.at(L"MIN_RATE"), lowest[load]);
        EXPECT_EQ(Net()[rs].floats.at(L"MAX_RATE"), highest[load]);
        const auto& rate = Net().InputOf(rs, L"SAMPLING_RATE");
        // The rate is lowest + x · (highest - lowest). At load 0 that is 8000 + 48000 · x, which
        // reaches 56000 at the right edge.
        EXPECT_EQ(rate.GainFrom(1, L"POS"), highest[load] - lowest[load]);
        EXPECT_EQ(rate.BaseSum(), lowest[load]);
        // One live plane feeds the entrance.
        EXPECT_EQ(Net().Count(L"AUDIO_RECEIVE"), 1);
    }
}

// Reads TIME as a fixed property. These taps take it that way, unlike the DELAY_TAP objects above,
// whose time is a patched input.
std::vector<float> TapTimes(const Recorder& net, int line)
{
    std::vector<float> times;
    for (const int tap : net[line].children)
        times.push_back(net[tap].floats.at(L"TIME"));
    return times;
}

TEST_F(EffectNetwork, RhythmDelayTapsFollowTheTempo)
{
    struct Row {
        float tempo;
        float maxMs;
        float step8Ms;
    };
    // The line holds four beats and an eighth-note step is half a beat: at 120 beats per minute a
    // beat lasts 500 ms, giving 2000 and 250.
    for (const Row& row : {Row{120.0f, 2000.0f, 250.0f}, Row{60.0f, 4000.0f, 500.0f},
                           Row{30.0f, 8000.0f, 1000.0f}}) {
        SCOPED_TRACE(row.tempo);
        for (const int taps : {8, 16}) {
            SCOPED_TRACE(taps);
            Build(taps == 8 ? BuildRhythmDelay8 : BuildRhythmDelay16, Live(1, row.tempo));
            // Sixteen taps halve the step and fill the same four beats, so the line's length does
            // not depend on the tap count.
            const float stepMs = taps == 8 ? row.step8Ms : row.step8Ms / 2.0f;
            for (const int line : Net().OfClass(L"DELAY_BODY")) {
                EXPECT_EQ(Net()[line].floats.at(L"MAX_TIME"), row.maxMs);
                const std::vector<float> times = TapTimes(Net(), line);
                ASSERT_EQ(times.size(), static_cast<std::size_t>(taps));
                for (int j = 0; j < taps; ++j)
                    EXPECT_FLOAT_EQ(times[static_cast<std::size_t>(j)],
                                    2.0f + static_cast<float>(j) * stepMs);
            }
        }
    }
    // At 30 beats per minute the last eighth-note tap lies at 7002 ms.
    Build(BuildRhythmDelay8, Live(1, 30.0f));
    EXPECT_EQ(TapTimes(Net(), Net().OfClass(L"DELAY_BODY")[0]).back(), 7002.0f);
}

TEST_F(EffectNetwork, RhythmDelayNetworksAndPatterns)
{
    Build(BuildRhythmDelay8, Live());
    EXPECT_EQ(Net().Count(L"SWITCH"), 4);
    EXPECT_EQ(Net().Count(L"SWITCH_ELEMENT"), 8);
    EXPECT_EQ(Net().Count(L"DELAY_TAP_C"), 16);
    for (const int w : Net().OfClass(L"SWITCH"))
        EXPECT_EQ(Net()[w].children.size(), 2u);
    // Band 1 of the right channel: pattern A on taps 1 (0.5) and 5 (1),
    // pattern B on taps 6 (1) and 7 (0.5).
    const int v = Net().OfClass(L"SWITCH_ELEMENT")[5];
    // Children keep their creation order, so rightTaps[j] is tap j in time.
    const std::vector<int>& rightTaps = Net()[Net().OfClass(L"DELAY_BODY")[1]].children;
    const auto& a = Net().InputOf(v, L"INPUT_A");
    const auto& b = Net().InputOf(v, L"INPUT_B");
    ASSERT_EQ(a.terms.size(), 2u);
    ASSERT_EQ(b.terms.size(), 2u);
    EXPECT_EQ(a.GainFrom(rightTaps[1], L"OUTPUT"), 0.5f);
    EXPECT_EQ(a.GainFrom(rightTaps[5], L"OUTPUT"), 1.0f);
    EXPECT_EQ(b.GainFrom(rightTaps[6], L"OUTPUT"), 1.0f);
    EXPECT_EQ(b.GainFrom(rightTaps[7], L"OUTPUT"), 0.5f);

    Build(BuildRhythmDelay16, Live());
    EXPECT_EQ(Net().Count(L"DELAY_TAP_C"), 32);
    EXPECT_EQ(Net().Count(L"OSCILLATOR"), 4);
    EXPECT_EQ(Net().Count(L"AM_MATRIX"), 4);
    // Band 3 of the right channel, pattern B: taps 2 (0.25), 8 (0.5), 9
    // (0.75) and 10 (1).
    const int v16 = Net().OfClass(L"SWITCH_ELEMENT")[7];
    const std::vector<int>& taps16 = Net()[Net().OfClass(L"DELAY_BODY")[1]].children;
    const auto& b16 = Net().InputOf(v16, L"INPUT_B");
    ASSERT_EQ(b16.terms.size(), 4u);
    EXPECT_EQ(b16.GainFrom(taps16[9], L"OUTPUT"), 0.75f);
    EXPECT_EQ(b16.GainFrom(taps16[10], L"OUTPUT"), 1.0f);
}

TEST_F(EffectNetwork, RhythmDelayIgnoresTheLoadAndHalvesAFile)
{
    const std::vector<float> source = Table(500, 2);
    BuildParams file = Live(0);
    file.table1 = source.data();
    file.table1Frames = 500;
    file.table1Rate = 44100;
    Build(BuildRhythmDelay16, file);
    // Taken at load 0 as the reference that loads 1 and 2 must match.
    const std::size_t objects = Net().Objects().size();
    const std::vector<int> players = Net().OfClass(L"WT_OSC_OUT");
    ASSERT_EQ(players.size(), 2u);
    for (const int line : Net().OfClass(L"DELAY_BODY")) {
        // Both planes of the file go to both lines at half gain, so each line gets their average
        // and a full-scale stereo file cannot exceed full scale.
        EXPECT_EQ(Net().InputOf(line, L"INPUT").GainFrom(players[0], L"OUTPUT"), 0.5f);
        EXPECT_EQ(Net().InputOf(line, L"INPUT").GainFrom(players[1], L"OUTPUT"), 0.5f);
    }
    for (const int load : {1, 2}) {
        file.processingLoad = load;
        Build(BuildRhythmDelay16, file);
        EXPECT_EQ(Net().Objects().size(), objects);
    }
    Build(BuildRhythmDelay16, Live(2));
    const std::vector<int> receivers = Net().OfClass(L"AUDIO_RECEIVE");
    ASSERT_EQ(receivers.size(), 2u);
    // A live source is not halved, and both lines take the second receiver at full gain.
    for (const int line : Net().OfClass(L"DELAY_BODY"))
        EXPECT_EQ(Net().InputOf(line, L"INPUT").GainFrom(receivers[1], L"RECEIVE"), 1.0f);
}

} // namespace
