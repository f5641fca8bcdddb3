#include "SineTable.h"

namespace float_sine::detail {

namespace {

// The coefficients are summed and divided in extended precision (64 bits),
// so that each rounds to double within a hair of half a unit.
using Wide = long double;

// pi/2 in three parts; the first has 60 bits, so its product with a
// quadrant below 16 is exact.
constexpr Wide kHalfPi1 = 0xc90fdaa22168c23p-59L;
constexpr Wide kHalfPi2 = 0x9898cc51701b839ap-124L;
constexpr Wide kHalfPi3 = 0x948127044533e63ap-190L;

struct SineCosine {
    Wide sine;
    Wide cosine;
};

// sin t and cos t for |t| <= pi/4 from their series, nested so that the
// smallest terms are summed first; the first term left out is below 2^-90.
constexpr SineCosine SeriesOf(Wide t)
{
    const Wide z = t * t;
    Wide s = 1;
    Wide c = 1;
    for (int n = 28; n >= 2; n -= 2) {
        s = 1 - z / static_cast<Wide>(n * (n + 1)) * s;
        c = 1 - z / static_cast<Wide>((n - 1) * n) * c;
    }
    return {t * s, c};
}

// sin and cos of a centre from 0 to 8: the nearest multiple of pi/2 taken
// off in three parts (the first subtraction is exact), the quadrant turned
// back afterwards.
constexpr SineCosine OfCentre(double centre)
{
    const int quadrant = static_cast<int>(static_cast<Wide>(centre) / kHalfPi1 + 0.5L);
    const Wide q = quadrant;
    const Wide t = ((static_cast<Wide>(centre) - q * kHalfPi1) - q * kHalfPi2) - q * kHalfPi3;
    const SineCosine v = SeriesOf(t);
    switch (quadrant % 4) {
    case 0:
        return v;
    case 1:
        return {v.cosine, -v.sine};
    case 2:
        return {-v.sine, -v.cosine};
    default:
        return {-v.cosine, v.sine};
    }
}

constexpr SineTable MakeTable()
{
    SineTable table{};
    for (int k = 0; k < kTableEntries; ++k) {
        const double centre = static_cast<double>(k * (kHalfPi1 + kHalfPi2) / (kStepsPerPi / 2));
        table.centre[k] = centre;
        const SineCosine v = OfCentre(centre);
        // The derivatives of the sine repeat every fourth: sin, cos, -sin, -cos.
        const Wide derivatives[4] = {v.sine, v.cosine, -v.sine, -v.cosine};
        Wide factorial = 1;
        for (int j = 0; j < kSeriesTerms; ++j) {
            if (j > 1)
                factorial *= j;
            table.series[j][k] = static_cast<double>(derivatives[j % 4] / factorial);
        }
    }
    return table;
}

} // namespace

constinit const SineTable kSineTable = MakeTable();

} // namespace float_sine::detail
