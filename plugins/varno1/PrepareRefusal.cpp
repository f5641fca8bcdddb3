/*
 * Checks an effect's parameters in a fixed order and returns the text of the first check that
 * fails, or null when all pass. The null test has to come first because the later checks read
 * through the pointer.
 */
#include "PrepareRefusal.h"

#include <cmath>
#include <cstdint>

namespace {

const wchar_t* SourceRefusal(std::uint32_t flags, const float* table, int frames, int rateHz,
                             const wchar_t* needsFile, const wchar_t* emptyFile)
{
    if (flags == 0)
        return nullptr; // the builder reads nothing of this source
    // A live source may come without a table, but a table that is given must still have frames and
    // a rate above 0.
    if (table == nullptr)
        return (flags & kSourceLive) != 0 ? nullptr : needsFile;
    return frames > 0 && rateHz > 0 ? nullptr : emptyFile;
}

} // namespace

const wchar_t* PrepareRefusal(const EffectDefinition& effect, const EffectParams* params)
{
    if (params == nullptr)
        return L"パラメータが指定されていません";
    if (params->samplingRate < kLowestRateHz || params->samplingRate > kHighestRateHz)
        return L"サンプリング周波数が有効範囲(8000～192000Hz)に収まっていません";
    // The load indexes three-entry tables such as kMotorGrains, so 3 would read past their end.
    if (params->processingLoad < 0 || params->processingLoad > 2)
        return L"処理負荷が有効範囲(0～2)に収まっていません";
    // An effect without the tempo flag passes with any tempo, even 0 or NaN.
    if ((effect.info.effectFlags & kEffectUsesTempo) != 0
        && !(std::isfinite(params->tempo) && params->tempo > 0.0f))
        return L"BPMは0より大きい有限の値である必要があります";
    const EffectInfo& info = effect.info;
    if (const wchar_t* refusal = SourceRefusal(
            info.input1Flags, params->table1, params->table1Frames, params->table1Rate,
            L"オーディオソース1はファイルから指定する必要があります",
            L"オーディオソース1の音声データが空か、サンプリング周波数が無効です"))
        return refusal;
    return SourceRefusal(info.input2Flags, params->table2, params->table2Frames, params->table2Rate,
                         L"オーディオソース2はファイルから指定する必要があります",
                         L"オーディオソース2の音声データが空か、サンプリング周波数が無効です");
}
