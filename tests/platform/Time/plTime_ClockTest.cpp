#include <gtest/gtest.h>

#include "platform/Time/plTime_Clock.h"
#include "platform/Time/plTime_Sim.h"

namespace
{

TEST(TimeBase, RunsAtAQuarterOfTheBusClock)
{
    EXPECT_EQ(pl::getBusClock(), 243000000u);
    EXPECT_EQ(pl::TIME_BASE_TICKS_PER_SECOND, 60750000u);
    const std::uint64_t a = pl::getTimeBase();
    const std::uint64_t b = pl::getTimeBase();
    EXPECT_LE(a, b);
}

TEST(TimeBase, TestsCanFreezeAndMoveIt)
{
    pl::setManualTimeBase(5000);
    EXPECT_TRUE(pl::isTimeBaseManual());
    EXPECT_EQ(pl::getTimeBase(), 5000u);
    EXPECT_EQ(pl::getTimeBase(), 5000u);
    pl::advanceTimeBase(pl::TIME_BASE_TICKS_PER_SECOND);
    EXPECT_EQ(pl::getTimeBase(), 5000u + pl::TIME_BASE_TICKS_PER_SECOND);
    pl::useSteadyTimeBase();
    EXPECT_FALSE(pl::isTimeBaseManual());

    // Far in the future, then back to the running clock: no step backwards.
    const std::uint64_t far = pl::getTimeBase() + 1000 * pl::TIME_BASE_TICKS_PER_SECOND;
    pl::setManualTimeBase(far);
    pl::useSteadyTimeBase();
    EXPECT_GE(pl::getTimeBase(), far);
    pl::setManualTimeBase(10);
    pl::useSteadyTimeBase();
    EXPECT_GE(pl::getTimeBase(), far) << "an earlier frozen value does not pull the clock back";
}

} // namespace
