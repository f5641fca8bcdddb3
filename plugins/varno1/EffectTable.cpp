/*
 * Builds, at compile time, the table that ties each effect's index to what the host shows for it
 * and to the function that sets up its network. Small helpers pack a legend's colour and place
 * into one word and name the allowed combinations of source flags. Rows uses them to fill an array
 * by effect name, and the result becomes the exported kEffectTable. A row's flags have to agree
 * with what its builder does with the sources, since the two are written in different places.
 */
#include "EffectTable.h"

#include "EffectBuilders.h"

#include <algorithm>
#include <cstdint>

namespace {

// Bits 0-3 shown, 4-7 position, then blue, green and red.
constexpr std::uint32_t Legend(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                               std::uint32_t position)
{
    // The fields are not masked, so a colour above 255 or a position above 15 would spill into its
    // neighbour. Legend(255, 225, 155, 7) gives 0xFFE19B71: red FF, green E1, blue 9B, position 7
    // and the shown bit 1.
    return red << 24 | green << 16 | blue << 8 | position << 4 | 1u;
}

constexpr std::uint32_t kWhiteRight = Legend(255, 255, 255, 6);
constexpr std::uint32_t kWhiteBottomRight = Legend(255, 255, 255, 9);
constexpr std::uint32_t kSandBottomLeft = Legend(255, 225, 155, 7);

// What a source may be, as the host reads a row's input flags.
constexpr std::uint32_t kNoSource = 0;
constexpr std::uint32_t kMonoFileOnly = kSourceFile;
// The stereo flag is added to the file flag and does not replace it; without kSourceLive the row
// offers no live input.
constexpr std::uint32_t kStereoFileOnly = kSourceFile | kSourceStereoFile;
constexpr std::uint32_t kLiveOrMonoFile = kSourceLive | kSourceFile;
constexpr std::uint32_t kLiveOrStereoFile = kSourceLive | kSourceFile | kSourceStereoFile;

constexpr std::uint32_t kNoTempo = 0;
// Set for the two rhythm delays only.
constexpr std::uint32_t kTempo = kEffectUsesTempo;

} // namespace

// The legends' leading spaces are full-width (U+3000) except where an ASCII
// space stands; they line the arrows up in the host's font. Legends that
// several rows share are macros, since an array member is initialised only
// from a literal.
#define EVO_LEGEND L"　　　響かない|　　　　↑|－評価←　→＋評価|　　　　↓|　　　　響く"
#define MOTOR_LEGEND L"？！!"
#define BOX_LEGEND                                                                                                  \
    L"　　　 歪まない|　　　　　↑|低い響き←　→高い響き|　　　　　↓|　　　　 " \
    L"歪む|左クリック：歪みＯＦＦ"
#define RHYTHM_LEGEND                                                                                            \
    L"左右のクリックでリズムパターンを変更|　　　レゾナンス弱|　　　　　　↑|" \
    L"フィルタ低←　→フィルタ高|"                                                                  \
    L"　　　　　　↓|　　　レゾナンス強"

namespace {

// The assignments go by name, so their order here is free and a new enumerator shifts no row to a
// wrong index. Each row is the nested EffectInfo, then the builder and its variant.
constexpr std::array<EffectDefinition, kEffectCount> Rows()
{
    using namespace effect_row;
    // The braces zero the whole array, so a row never assigned keeps a name that starts with 0,
    // which the check below looks for.
    std::array<EffectDefinition, kEffectCount> rows{};
    // The legend matches the builder: mouse x runs SENSITIVITY from -99 to 99 and mouse y runs
    // RELEASE from 20 to 1820. Both sources may be live because the builder turns to live input
    // when a file's table is null.
    rows[kEvoVocoderVocal] = {{L"進化的ボコーダ(ボーカル向け)", L"SHINKA1.JPEG", EVO_LEGEND,
                               Legend(30, 255, 90, 9), kLiveOrMonoFile, kLiveOrMonoFile, kNoTempo},
                              BuildEvoVocoderVocal,
                              0};
    rows[kEvoVocoderPercussion] = {{L"進化的ボコーダ(打楽器向け)", L"SHINKA1.JPEG", EVO_LEGEND,
                                    Legend(30, 255, 90, 9), kLiveOrMonoFile, kLiveOrMonoFile,
                                    kNoTempo},
                                   BuildEvoVocoderPercussion,
                                   0};
    rows[kMotor] = {{L"モータ", L"STRANGE_MOTOR1.JPEG", MOTOR_LEGEND, Legend(255, 0, 0, 1),
                     kNoSource, kNoSource, kNoTempo},
                    BuildMotor,
                    0};
    // Same builder as the row before, so the 1 at the end is what makes this motor 2.
    rows[kMotor2] = {{L"モータ２", L"STRANGE_MOTOR1.JPEG", MOTOR_LEGEND, Legend(255, 0, 0, 1),
                      kNoSource, kNoSource, kNoTempo},
                     BuildMotor,
                     1};
    rows[kMotor3] = {{L"モータ３", L"STRANGE_MOTOR1.JPEG", MOTOR_LEGEND, Legend(255, 0, 0, 1),
                      kNoSource, kNoSource, kNoTempo},
                     BuildMotor3,
                     0};
    rows[kSeaSpray] = {{L"波しぶき", L"WAVE1.JPEG",
                        L"　　　 遠方|　　　　↑|穏やか←　→荒れ模様|　　　　↓|　　 波打ち際",
                        kSandBottomLeft, kNoSource, kNoSource, kNoTempo},
                       BuildSeaSpray,
                       0};
    rows[kKoto] = {{L"琴", L"STRING1.JPEG",
                    L"左クリック：強く弾く|　　　 音量大|　　　　↑|低い音←　→高い音|　　　　↓|"
                    L"　　 音量小",
                    kSandBottomLeft, kNoSource, kNoSource, kNoTempo},
                   BuildKoto,
                   0};
    rows[kCretaceous] = {{L"白亜紀", L"CRETA.JPEG",
                          L"左クリック：雷を落とす|　　　 音量大|　　　　↑|低い音←　→高い音|"
                          L"　　　　↓|　　 音量小",
                          kSandBottomLeft, kNoSource, kNoSource, kNoTempo},
                         BuildCretaceous,
                         0};
    rows[kEchoScratch] = {{L"やまびこスクラッチ", L"YAMABIKO.JPEG",
                           L"　　　　　揺れない|　　　　　　　↑|短いやまびこ←　→長いやまびこ|"
                           L"　　　　　　　↓|　　　　　　揺れる",
                           kWhiteRight, kLiveOrStereoFile, kNoSource, kNoTempo},
                          BuildEchoScratch,
                          0};
    // Source 2 is the box's impulse response.
    rows[kBoxScratchConstantLatency] = {{L"箱鳴りスクラッチ(LATENCY一定）", L"CONVOLVER.JPEG",
                                         BOX_LEGEND, kWhiteRight, kLiveOrStereoFile,
                                         kStereoFileOnly, kNoTempo},
                                        BuildBoxScratch,
                                        0};
    // Differs from the row before in name and variant alone; swapping the two variants would still
    // compile and give each name the other's latency behaviour.
    rows[kBoxScratchMinimalLatency] = {{L"箱鳴りスクラッチ(LATENCY最小）", L"CONVOLVER.JPEG",
                                        BOX_LEGEND, kWhiteRight, kLiveOrStereoFile, kStereoFileOnly,
                                        kNoTempo},
                                       BuildBoxScratch,
                                       1};
    // File only, because the builder loads table1 into its oscillator and has no live alternative.
    // The legend's stable end is SENSITIVITY 50 at y 0, falling to 0 at y 1.
    rows[kEvoTheremin] = {{L"進化的テルミン", L"EVO_THEREMIN.JPEG",
                           L"　　　 安定|　　　　↑|低い音←　→高い音|　　　　↓|　　　不安定",
                           kWhiteRight, kMonoFileOnly, kNoSource, kNoTempo},
                          BuildEvoTheremin,
                          0};
    rows[kVocoder] = {{L"ボコーダ", L"VOCORDER.JPEG",
                       L"　　素直な音|　　　　↑|低い音←　→高い音|　　　　↓|　　癖のある音",
                       kWhiteBottomRight, kLiveOrMonoFile, kLiveOrMonoFile, kNoTempo},
                      BuildVocoder,
                      0};
    rows[kFmCrossVocoder] = {{L"ＦＭ混変調ボコーダ", L"VOCORDER.JPEG",
                              L"　ディレイ少め|　　　　↑|太い音←　→細い音|　　　　↓|　ディレイ多め",
                              kWhiteBottomRight, kLiveOrMonoFile, kNoSource, kNoTempo},
                             BuildFmCrossVocoder,
                             0};
    // Mouse x moves the filters from 200 to 18200 Hz, and y scales the feedback, which is
    // therefore weakest at y 0.
    rows[kDelayGrove] = {{L"ディレイの林", L"DELAY_MORI.JPEG",
                          L"　　フィードバック弱|　　　　　　↑|フィルタ低←　→フィルタ高|"
                          L"　　　　　　↓|　　フィードバック強",
                          kWhiteRight, kLiveOrMonoFile, kNoSource, kNoTempo},
                         BuildDelayGrove,
                         0};
    // The builder sets Q to 20 * y + 1, so the legend's weak resonance is 1 and its strong one 21.
    rows[kDelayForest] = {{L"ディレイの森", L"DELAY_MORI.JPEG",
                           L"　　　レゾナンス弱|　　　　　　↑|フィルタ閉←　→フィルタ開|"
                           L"　　　　　　↓|　　　レゾナンス強",
                           kWhiteRight, kLiveOrMonoFile, kNoSource, kNoTempo},
                          BuildDelayForest,
                          0};
    // The legend's two clicks are triggers 1 and 2 of the builder's switch, and y stretches the
    // change-over from 0 to 1000 ms.
    rows[kMorphingDelay] = {{L"変身するディレイ", L"DELAY_MORI.JPEG",
                             L"左右のクリックで変身|　　　　速く変身|　　　　　　↑|"
                             L"フィルタ低←　→フィルタ高|　　　　　　↓|　　　ゆっくり変身",
                             kWhiteRight, kLiveOrMonoFile, kNoSource, kNoTempo},
                            BuildMorphingDelay,
                            0};
    rows[kRhythmDelay8] = {{L"リズミカルなディレイ（８ビート系１）", L"RHYTHM_DELAY.JPEG",
                            RHYTHM_LEGEND, kWhiteRight, kLiveOrStereoFile, kNoSource, kTempo},
                           BuildRhythmDelay8,
                           0};
    rows[kRhythmDelay16] = {{L"リズミカルなディレイ（１６ビート系１）", L"RHYTHM_DELAY.JPEG",
                             RHYTHM_LEGEND, kWhiteRight, kLiveOrStereoFile, kNoSource, kTempo},
                            BuildRhythmDelay16,
                            0};
    rows[kBubbleDelay] = {{L"泡っぽいディレイ", L"GRANULAR1.JPEG",
                           L"左クリック：かき混ぜる|　　　レゾナンス弱|　　　　　　↑|"
                           L"フィルタ低←　→フィルタ高|　　　　　　↓|　　　レゾナンス強",
                           kWhiteRight, kLiveOrStereoFile, kNoSource, kNoTempo},
                          BuildBubbleDelay,
                          0};
    return rows;
}

} // namespace

// The extern declaration in the header gives this constexpr object external linkage; without that
// include it would be private to this unit and its users would fail to link.
constexpr std::array<EffectDefinition, kEffectCount> kEffectTable = Rows();

// A row left out would reach the host as an effect without a name and
// Prepare as a null builder.
static_assert(std::ranges::none_of(kEffectTable,
                                   [](const EffectDefinition& row) {
                                       return row.info.name[0] == 0;
                                   }),
              "every row is filled in");

#undef EVO_LEGEND
#undef MOTOR_LEGEND
#undef BOX_LEGEND
#undef RHYTHM_LEGEND
