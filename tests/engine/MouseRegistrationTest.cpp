// The mouse registration's hand-over to the run object's mapper.

#include "engine/core/MouseRegistration.h"
#include "engine/core/MouseMapper.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The registration keeps the rate as a float and takes it back as an int
// for the smoother. Rates at the top of the int range round up to 2^31 as a
// float, which no int holds: the mapper must still smooth towards its
// targets there, with the largest rate an int can carry.
TEST(MouseRegistration, CommitTakesTheRateBackAsAnIntAcrossTheWholeIntRange)
{
    struct Case {
        int rate;
        int rateTakenBack;
    };
    const Case cases[] = {{48000, 48000}, {INT_MAX, INT_MAX}, {INT_MAX - 63, INT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        MouseMapper mapper;
        MouseRegistration registration;
        registration.Init(&mapper, c.rate);
        ASSERT_EQ(registration.RegisterLinear(0, 0.0f, 0.0f), 0);
        ASSERT_EQ(registration.Commit(), 0);
        EXPECT_EQ(mapper.smoother.halfSamplePeriod, 0.5 / c.rateTakenBack);
        EXPECT_GT(mapper.smoother.coefficient, 0.0f);
    }
}

} // namespace
