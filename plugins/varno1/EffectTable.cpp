#include "EffectTable.h"

#include "EffectBuilders.h"

#include <cstdint>

namespace {

// Bits 0-3 shown, 4-7 position, then blue, green and red.
constexpr std::uint32_t Legend(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                               std::uint32_t position)
{
    return red << 24 | green << 16 | blue << 8 | position << 4 | 1u;
}

constexpr std::uint32_t kWhiteRight = Legend(255, 255, 255, 6);
constexpr std::uint32_t kSandBottomLeft = Legend(255, 225, 155, 7);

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

// Rows whose builder is null come with the particle-world and evolutionary
// effects; each is completed by naming its builder here.
const EffectDefinition kEffectTable[kEffectCount] = {
    {{L"進化的ボコーダ(ボーカル向け)", L"SHINKA1.JPEG", EVO_LEGEND, Legend(30, 255, 90, 9), 3, 3,
      0},
     BuildEvoVocoderVocal,
     0},
    {{L"進化的ボコーダ(打楽器向け)", L"SHINKA1.JPEG", EVO_LEGEND, Legend(30, 255, 90, 9), 3, 3, 0},
     BuildEvoVocoderPercussion,
     0},
    {{L"モータ", L"STRANGE_MOTOR1.JPEG", MOTOR_LEGEND, Legend(255, 0, 0, 1), 0, 0, 0},
     BuildMotor,
     0},
    {{L"モータ２", L"STRANGE_MOTOR1.JPEG", MOTOR_LEGEND, Legend(255, 0, 0, 1), 0, 0, 0},
     BuildMotor,
     1},
    {{L"モータ３", L"STRANGE_MOTOR1.JPEG", MOTOR_LEGEND, Legend(255, 0, 0, 1), 0, 0, 0},
     BuildMotor3,
     0},
    {{L"波しぶき", L"WAVE1.JPEG",
      L"　　　 遠方|　　　　↑|穏やか←　→荒れ模様|　　　　↓|　　 波打ち際", kSandBottomLeft, 0, 0,
      0},
     BuildSeaSpray,
     0},
    {{L"琴", L"STRING1.JPEG",
      L"左クリック：強く弾く|　　　 音量大|　　　　↑|低い音←　→高い音|　　　　↓|　　 音量小",
      kSandBottomLeft, 0, 0, 0},
     BuildKoto,
     0},
    {{L"白亜紀", L"CRETA.JPEG",
      L"左クリック：雷を落とす|　　　 音量大|　　　　↑|低い音←　→高い音|　　　　↓|　　 音量小",
      kSandBottomLeft, 0, 0, 0},
     BuildCretaceous,
     0},
    {{L"やまびこスクラッチ", L"YAMABIKO.JPEG",
      L"　　　　　揺れない|　　　　　　　↑|短いやまびこ←　→長いやまびこ|　　　　　　　↓|"
      L"　　　　　　揺れる",
      kWhiteRight, 7, 0, 0},
     BuildEchoScratch,
     0},
    {{L"箱鳴りスクラッチ(LATENCY一定）", L"CONVOLVER.JPEG", BOX_LEGEND, kWhiteRight, 7, 6, 0},
     BuildBoxScratch,
     0},
    {{L"箱鳴りスクラッチ(LATENCY最小）", L"CONVOLVER.JPEG", BOX_LEGEND, kWhiteRight, 7, 6, 0},
     BuildBoxScratch,
     1},
    {{L"進化的テルミン", L"EVO_THEREMIN.JPEG",
      L"　　　 安定|　　　　↑|低い音←　→高い音|　　　　↓|　　　不安定", kWhiteRight, 2, 0, 0},
     BuildEvoTheremin,
     0},
    {{L"ボコーダ", L"VOCORDER.JPEG",
      L"　　素直な音|　　　　↑|低い音←　→高い音|　　　　↓|　　癖のある音", Legend(255, 255, 255, 9),
      3, 3, 0},
     BuildVocoder,
     0},
    {{L"ＦＭ混変調ボコーダ", L"VOCORDER.JPEG",
      L"　ディレイ少め|　　　　↑|太い音←　→細い音|　　　　↓|　ディレイ多め",
      Legend(255, 255, 255, 9), 3, 0, 0},
     BuildFmCrossVocoder,
     0},
    {{L"ディレイの林", L"DELAY_MORI.JPEG",
      L"　　フィードバック弱|　　　　　　↑|フィルタ低←　→フィルタ高|　　　　　　↓|"
      L"　　フィードバック強",
      kWhiteRight, 3, 0, 0},
     BuildDelayGrove,
     0},
    {{L"ディレイの森", L"DELAY_MORI.JPEG",
      L"　　　レゾナンス弱|　　　　　　↑|フィルタ閉←　→フィルタ開|　　　　　　↓|　　　レゾナンス強",
      kWhiteRight, 3, 0, 0},
     BuildDelayForest,
     0},
    {{L"変身するディレイ", L"DELAY_MORI.JPEG",
      L"左右のクリックで変身|　　　　速く変身|　　　　　　↑|フィルタ低←　→フィルタ高|　　　　　　↓|"
      L"　　　ゆっくり変身",
      kWhiteRight, 3, 0, 0},
     BuildMorphingDelay,
     0},
    {{L"リズミカルなディレイ（８ビート系１）", L"RHYTHM_DELAY.JPEG", RHYTHM_LEGEND, kWhiteRight, 7,
      0, 1},
     BuildRhythmDelay8,
     0},
    {{L"リズミカルなディレイ（１６ビート系１）", L"RHYTHM_DELAY.JPEG", RHYTHM_LEGEND, kWhiteRight,
      7, 0, 1},
     BuildRhythmDelay16,
     0},
    {{L"泡っぽいディレイ", L"GRANULAR1.JPEG",
      L"左クリック：かき混ぜる|　　　レゾナンス弱|　　　　　　↑|フィルタ低←　→フィルタ高|"
      L"　　　　　　↓|　　　レゾナンス強",
      kWhiteRight, 7, 0, 0},
     BuildBubbleDelay,
     0},
};

#undef EVO_LEGEND
#undef MOTOR_LEGEND
#undef BOX_LEGEND
#undef RHYTHM_LEGEND
