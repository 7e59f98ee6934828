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

// A run that repeats: every frame lasts one field exactly, each read between
// two retraces moves the clock on by a microsecond's ticks, and a frame that
// read past its field's end is not pulled back.
TEST(TimeBase, TheSteppedClockMovesByReadsAndRetracesOnly)
{
    constexpr std::uint64_t FIELD = pl::TIME_BASE_TICKS_PER_SECOND / 60; // 1012500
    constexpr std::uint64_t READ = 60;                                   // 60.75 MHz / 1 MHz, rounded down
    EXPECT_EQ(pl::STEPPED_TICKS_PER_READ, READ);
    pl::useSteppedTimeBase();
    ASSERT_TRUE(pl::isTimeBaseStepped());
    EXPECT_EQ(pl::getTimeBase(), 0u);
    EXPECT_EQ(pl::getTimeBase(), READ);
    EXPECT_EQ(pl::getTimeBase(), 2 * READ);
    pl::stepTimeBaseToRetrace();
    EXPECT_EQ(pl::getTimeBase(), FIELD);
    pl::stepTimeBaseToRetrace();
    pl::stepTimeBaseToRetrace();
    EXPECT_EQ(pl::getTimeBase(), 3 * FIELD) << "a frame without reads still lasts a field";
    // More reads than a field holds: the next retrace leaves the clock there.
    for (std::uint64_t i = 0; i < FIELD / READ + 10; ++i)
        pl::getTimeBase();
    const std::uint64_t past = pl::getTimeBase();
    EXPECT_GT(past, 4 * FIELD);
    pl::stepTimeBaseToRetrace();
    EXPECT_EQ(pl::getTimeBase(), past + READ);
    pl::stepTimeBaseToRetrace();
    EXPECT_EQ(pl::getTimeBase(), 5 * FIELD);
    // The processor time of a stepped run is the stepped clock's.
    EXPECT_DOUBLE_EQ(pl::getProcessorSeconds(), static_cast<double>(5 * FIELD + READ) / 60750000.0);

    const std::uint64_t before = pl::getTimeBase();
    pl::leaveSteppedTimeBase();
    EXPECT_FALSE(pl::isTimeBaseStepped());
    EXPECT_GE(pl::getTimeBase(), before);
}

} // namespace
