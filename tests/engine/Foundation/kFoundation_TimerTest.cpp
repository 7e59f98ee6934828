#include <gtest/gtest.h>

#include <cstdint>

#include "engine/Foundation/kFoundation_Timer.h"
#include "platform/Time/plTime_Clock.h"
#include "platform/Time/plTime_Sim.h"

namespace
{
constexpr std::uint64_t F = pl::TIME_BASE_TICKS_PER_SECOND;

// The time base is frozen and moved by hand, so every span is exact.
class Timer : public ::testing::Test
{
protected:
    static constexpr std::uint64_t START_TICKS = 5000000000ull;

    void SetUp() override
    {
        pl::setManualTimeBase(START_TICKS);
        kTimer::initialise();
    }
    void TearDown() override { pl::useSteadyTimeBase(); }

    static void advanceTicks(std::uint64_t ticks) { pl::advanceTimeBase(ticks); }
};

TEST_F(Timer, ConversionsKeepWholeTicks)
{
    ASSERT_EQ(kTimer::getTimeBaseFrequency(), F);
    struct tCase
    {
        double seconds;
        std::uint64_t ticks;
    };
    const tCase cases[] = {
        {1.0 / 60.0, F / 60},              // the frame
        {0.001, F / 1000},                 // the margin
        {1.0, F},                          //
        {0.5, F / 2},                      //
        {1.5 / static_cast<double>(F), 1}, // a tick and a half: the half is dropped
        {0.9 / static_cast<double>(F), 0}, // less than a tick
        {0.0, 0},                          //
        {-1.0, 0},                         // negative spans are empty
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        const std::uint64_t counter = kTimer::toCounter(c.seconds);
        EXPECT_EQ(counter, c.ticks * 1024);
        EXPECT_EQ(counter % 1024, 0u);
        EXPECT_DOUBLE_EQ(kTimer::toTime(counter), static_cast<double>(c.ticks) / static_cast<double>(F));
    }
    // F is a multiple of 60, so the frame converts back exactly.
    EXPECT_EQ(kTimer::toTime(kTimer::toCounter(1.0 / 60.0)), 1.0 / 60.0);
    // toTime drops the part of a counter below one tick.
    EXPECT_EQ(kTimer::toTime(5 * 1024 + 1023), kTimer::toTime(5 * 1024));
    EXPECT_EQ(kTimer::toTime(1023), 0.0);
}

TEST_F(Timer, CounterRunsFromInitialiseIn1024thsOfATick)
{
    EXPECT_EQ(kTimer::getSystemTimer(), START_TICKS);
    EXPECT_EQ(kTimer::getCounter(), 0u);
    advanceTicks(3);
    EXPECT_EQ(kTimer::getCounter(), 3u * 1024);
    advanceTicks(F);
    EXPECT_DOUBLE_EQ(kTimer::toTime(kTimer::getCounter()), 1.0 + 3.0 / static_cast<double>(F));
}

TEST_F(Timer, DeadlineTimer)
{
    // A new timer's deadline is 0: it is up from the start.
    const kTimer fresh;
    EXPECT_EQ(fresh.getDeadline(), 0u);
    advanceTicks(10);
    EXPECT_TRUE(fresh.timeUp());

    kTimer timer;
    timer.prime(0);
    EXPECT_TRUE(timer.timeUp());

    const std::uint64_t span = 40 * 1024;
    timer.prime(span);
    EXPECT_FALSE(timer.timeUp());
    EXPECT_EQ(timer.remaining(), span);
    advanceTicks(39);
    EXPECT_FALSE(timer.timeUp());
    EXPECT_EQ(timer.remaining(), 1024u);
    advanceTicks(1);
    EXPECT_TRUE(timer.timeUp());
    EXPECT_EQ(timer.remaining(), 0u);
    // Past the deadline remaining wraps: callers test timeUp first.
    advanceTicks(1);
    EXPECT_TRUE(timer.timeUp());
    EXPECT_EQ(timer.remaining(), UINT64_MAX - 1023);
}

TEST_F(Timer, FrameIsUpOnceTheFrameLessTheMarginHasPassed)
{
    EXPECT_EQ(kTimer::getFrameTime(), (F / 60) * 1024);
    EXPECT_EQ(kTimer::getUpBuffer(), (F / 1000) * 1024);
    // 1/60 s - 1 ms, about 15.667 ms.
    const std::uint64_t upAfter = F / 60 - F / 1000;

    advanceTicks(1000); // time before the frame starts does not count
    kTimer::frameStart();
    EXPECT_FALSE(kTimer::isFrameUp());
    advanceTicks(upAfter - 1);
    EXPECT_FALSE(kTimer::isFrameUp());
    advanceTicks(1);
    EXPECT_TRUE(kTimer::isFrameUp());
    // A long frame stays up until the next frame starts.
    advanceTicks(F);
    EXPECT_TRUE(kTimer::isFrameUp());
    kTimer::frameStart();
    EXPECT_FALSE(kTimer::isFrameUp());

    kTimer::setFrameTime(0.5, 0.25);
    kTimer::frameStart();
    advanceTicks(F / 4 - 1);
    EXPECT_FALSE(kTimer::isFrameUp());
    advanceTicks(1);
    EXPECT_TRUE(kTimer::isFrameUp());
}
} // namespace
