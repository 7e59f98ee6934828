#include <gtest/gtest.h>

#include <string>

#include "platform/System/plSystem_Interrupts.h"
#include "platform/Video/plVideo_Interface.h"
#include "platform/Video/plVideo_Sim.h"

namespace
{

std::string g_log;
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
    EXPECT_EQ(pl::viGetRetraceCount(), 2u);

    EXPECT_EQ(pl::viSetPreRetraceCallback(nullptr), &pre);
    EXPECT_EQ(pl::viSetPostRetraceCallback(nullptr), &post);
    pl::viWaitForRetrace();
    EXPECT_EQ(g_log, "pre1 post1B ");
}

} // namespace
