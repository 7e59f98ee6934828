/*
 * Checks the simulated video interface: settings that wait for a retrace, callbacks around the
 * field change, retraces driven by a virtual clock, and the scan mode and field. Both callbacks
 * append to one shared string, so a single comparison covers their order, their number and the
 * screen state they saw. The fixture resets only the video state and this log, so a test that
 * masks interrupts restores them itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/System/plSystem_Interrupts.h"
#include "platform/Time/plTime_Clock.h"
#include "platform/Video/plVideo_Interface.h"
#include "platform/Video/plVideo_Sim.h"

namespace
{

std::string g_log;
// Logs the count and a "B" if the screen is black at that moment. "pre1 post1B " therefore means
// that the change to black fell between the two callbacks of retrace 1.
void pre(std::uint32_t count)
{
    g_log += "pre" + std::to_string(count) + (pl::viIsScreenBlack() ? "B " : " ");
}
void post(std::uint32_t count)
{
    g_log += "post" + std::to_string(count) + (pl::viIsScreenBlack() ? "B " : " ");
}

struct VideoFixture : ::testing::Test
{
    void SetUp() override
    {
        pl::viReset();
        g_log.clear();
    }
    void TearDown() override { pl::viReset(); }
};

TEST_F(VideoFixture, BlackShowsOnlyAfterFlushAndTheNextRetrace)
{
    EXPECT_FALSE(pl::viIsScreenBlack());
    // Setting black only stores the request; the flush releases it and the following retrace
    // applies it. Leaving out the flush keeps the old picture through any retrace.
    pl::viSetBlack(true);
    pl::viWaitForRetrace();
    EXPECT_FALSE(pl::viIsScreenBlack()) << "not flushed";
    pl::viFlush();
    EXPECT_FALSE(pl::viIsScreenBlack()) << "flushed, but the field has not changed";
    pl::viWaitForRetrace();
    EXPECT_TRUE(pl::viIsScreenBlack());
    EXPECT_EQ(pl::viGetRetraceCount(), 2u);

    pl::viSetBlack(false);
    pl::viFlush();
    pl::viWaitForRetrace();
    EXPECT_FALSE(pl::viIsScreenBlack());
}

TEST_F(VideoFixture, RetraceCallbacksRunAroundTheFieldChangeWhileInterruptsAreOn)
{
    EXPECT_EQ(pl::viSetPreRetraceCallback(&pre), nullptr);
    EXPECT_EQ(pl::viSetPostRetraceCallback(&post), nullptr);
    pl::viSetBlack(true);
    pl::viFlush();
    pl::viWaitForRetrace();
    EXPECT_EQ(g_log, "pre1 post1B ");

    const bool enabled = pl::disableInterrupts();
    pl::viWaitForRetrace();
    pl::restoreInterrupts(enabled);
    EXPECT_EQ(g_log, "pre1 post1B ") << "masked: no callbacks";
    // The masked retrace was still counted, although no callback ran.
    EXPECT_EQ(pl::viGetRetraceCount(), 2u);

    // The setters hand back the callback they replace. With both removed, the next retrace has
    // nothing to log.
    EXPECT_EQ(pl::viSetPreRetraceCallback(nullptr), &pre);
    EXPECT_EQ(pl::viSetPostRetraceCallback(nullptr), &post);
    pl::viWaitForRetrace();
    EXPECT_EQ(g_log, "pre1 post1B ");
}

} // namespace

namespace
{

TEST_F(VideoFixture, RetracesFollowTheVirtualClock)
{
    pl::viSetPreRetraceCallback(&pre);
    pl::viSetPostRetraceCallback(&post);
    const std::uint64_t period = pl::TIME_BASE_TICKS_PER_SECOND / 60;
    EXPECT_EQ(pl::viRunVirtualTime(period - 1), 0u);
    EXPECT_EQ(pl::viRunVirtualTime(1), 1u);
    // One and a half periods cross one retrace and leave half a period over. The full second then
    // crosses 60 more, 1 + 1 + 60 = 62, with the clock at 62.5 periods; the wait below moves it to
    // 63.
    EXPECT_EQ(pl::viRunVirtualTime(period * 3 / 2), 1u);
    EXPECT_EQ(pl::viRunVirtualTime(pl::TIME_BASE_TICKS_PER_SECOND), 60u);
    EXPECT_EQ(pl::viGetRetraceCount(), 62u);
    EXPECT_EQ(g_log.substr(0, 20), "pre1 post1 pre2 post");

    // Waiting for a retrace moves the clock on to the next tick.
    pl::viWaitForRetrace();
    EXPECT_EQ(pl::viGetVirtualTime(), 63 * period);
}

TEST_F(VideoFixture, ARetraceWhileMaskedLeavesItsCallbacksForTheNextDeliveryPoint)
{
    // Drops anything still pending, so that only this test's retraces can reach the log.
    pl::clearPendingInterrupts();
    pl::viSetPostRetraceCallback(&post);
    const bool enabled = pl::disableInterrupts();
    pl::viRunVirtualTime(pl::TIME_BASE_TICKS_PER_SECOND / 30); // two retraces
    pl::restoreInterrupts(enabled);
    EXPECT_EQ(g_log, "");
    pl::viSetPreRetraceCallback(&pre); // installed before delivery: it runs
    pl::pollInterrupts();
    EXPECT_EQ(g_log, "pre2 post2 ") << "one of each, at the count when served";
    pl::clearPendingInterrupts();
}

TEST_F(VideoFixture, ScanModeAndFieldFollowTheConfiguredMode)
{
    struct tCase
    {
        std::uint32_t tvMode, scan;
    };
    // The rows fit a scan mode held in the low two bits: 22 = 5 * 4 + 2 answers like 2, and 9 = 2
    // * 4 + 1 answers 1.
    const tCase cases[] = {{0, pl::VI_INTERLACE}, {2, pl::VI_PROGRESSIVE}, {22, pl::VI_PROGRESSIVE}, {9, 1}};
    for (const tCase& c : cases)
    {
        pl::GxRenderMode mode;
        mode.viTvMode = c.tvMode;
        pl::viConfigure(mode);
        EXPECT_EQ(pl::viGetScanMode(), c.scan) << c.tvMode;
    }
    pl::GxRenderMode interlaced;
    interlaced.viTvMode = 0;
    pl::viConfigure(interlaced);
    // Relies on no retrace since SetUp; from there the field alternates 0, 1, 0.
    EXPECT_EQ(pl::viGetNextField(), 0u);
    pl::viWaitForRetrace();
    EXPECT_EQ(pl::viGetNextField(), 1u);
    pl::viWaitForRetrace();
    EXPECT_EQ(pl::viGetNextField(), 0u);
}

} // namespace
