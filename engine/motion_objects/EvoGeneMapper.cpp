#include "EvoGeneMapper.h"

#include <algorithm>
#include <cstddef>

namespace MOTION_OBJECTS {

namespace {

// Levels beyond the gene's own that the table keeps, so that the smoothing
// can spill past the last level.
constexpr int kSpillEntries = 3;

} // namespace

int EvoGeneMapper::Init(float* geneValues, int levels, float lowest, float highest,
                        float smoothingCoefficient, float scale)
{
    values = geneValues;
    resolution = levels > 0 ? levels : 0;
    minimum = lowest;
    maximum = highest;
    const float span = highest - lowest;
    const float count = static_cast<float>(resolution);
    levelsPerUnit = count / span;
    levelStep = span / count;
    smoothing = smoothingCoefficient;
    levelWeight = scale / count;
    return AllocZeroedFloats(table, static_cast<std::size_t>(resolution) + kSpillEntries);
}

void EvoGeneMapper::ResetTable() noexcept
{
    float* t = table.get();
    std::fill(t, t + resolution, levelWeight);
    std::fill(t + resolution, t + resolution + kSpillEntries, 0.0f);
}

int EvoGeneMapper::LevelOf(float value) const noexcept
{
    if (!(value > minimum))
        return 0;
    const int last = resolution - 1;
    if (value >= maximum)
        return last;
    // Rounding can carry a value just below maximum onto the level count.
    const float level = (value - minimum) * levelsPerUnit;
    return level < static_cast<float>(last) ? static_cast<int>(level) : last;
}

void EvoGeneMapper::AddToLevel(float value, float weight) noexcept
{
    if (resolution > 0)
        table[static_cast<std::size_t>(LevelOf(value))] += weight;
}

void EvoGeneMapper::Accumulate() noexcept
{
    float* t = table.get();
    const int n = resolution + kSpillEntries;
    // With no smoothing both passes would copy the table onto itself.
    if (smoothing != 0.0f) {
        const float a = smoothing;
        const float b = 1.0f - a;
        float f = 0.0f;
        for (int j = 0; j < n; ++j) {
            f = f * a + t[j] * b;
            t[j] = f;
        }
        f = 0.0f;
        for (int j = n - 1; j >= 0; --j) {
            f = f * a + t[j] * b;
            t[j] = f;
        }
    }
    for (int j = 1; j < n; ++j)
        t[j] += t[j - 1];
}

float EvoGeneMapper::Draw(float u) const noexcept
{
    if (resolution == 0)
        return u * (maximum - minimum) + minimum;
    const float* t = table.get();
    const int last = resolution - 1;
    float v = t[0] + u * (t[last] - t[0]);
    // A draw of 1 can round past the last running sum, where the halving
    // would find no level.
    if (!(v <= t[last]))
        v = t[last];

    int lo = 0;
    int hi = resolution - 2;
    int level = -1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (t[mid] > v) {
            hi = mid - 1;
        } else if (t[mid + 1] >= v) {
            level = mid;
            break;
        } else {
            lo = mid + 1;
        }
    }
    // Only a table that is no longer ordered (a score that overflowed) or a
    // single level leaves the halving without a level.
    if (level < 0)
        level = std::clamp(hi, 0, std::max(resolution - 2, 0));

    // A level of zero width (a single level without smoothing, or levels
    // that no weight reached) gives 0 / 0: its lower edge is taken.
    const std::size_t i = static_cast<std::size_t>(level);
    float fraction = (v - t[i]) / (t[i + 1] - t[i]);
    if (!(fraction >= 0.0f))
        fraction = 0.0f;
    else if (fraction > 1.0f)
        fraction = 1.0f;
    return (static_cast<float>(level) + fraction) * levelStep + minimum;
}

} // namespace MOTION_OBJECTS
