#include <gtest/gtest.h>

#include "platform/System/plSystem_Interrupts.h"
#include "platform/Threads/plThreads_Queue.h"
#include "platform/Video/plVideo_Interface.h"
#include "platform/Video/plVideo_Sim.h"

namespace
{

pl::OsThreadQueue g_queue;
bool g_wokenMasked = false;

void wakeOnThirdRetrace(std::uint32_t count)
{
    if (count == 3)
    {
        g_wokenMasked = !pl::areInterruptsEnabled();
        pl::osWakeupThread(&g_queue);
    }
}

// The frame pacing's sleep: with interrupts masked, the main thread sleeps
// until an interrupt-time callback wakes it.
TEST(ThreadQueue, ASleepIsWokenByAnInterruptAndKeepsTheMask)
{
    pl::viReset();
    pl::clearPendingInterrupts();
    pl::viInit();
    pl::osInitThreadQueue(&g_queue);
    pl::viSetPostRetraceCallback(&wakeOnThirdRetrace);

    const bool enabled = pl::disableInterrupts();
    pl::osSleepThread(&g_queue);
    EXPECT_FALSE(pl::areInterruptsEnabled()) << "the mask is as it was";
    pl::restoreInterrupts(enabled);

    EXPECT_EQ(pl::viGetRetraceCount(), 3u);
    EXPECT_TRUE(g_wokenMasked) << "the callback ran at interrupt time";
    EXPECT_EQ(g_queue.sleepers, 0u);
    EXPECT_EQ(pl::osGetFailedSleepCount(), 0u);

    // A sleep nothing wakes gives up instead of hanging.
    pl::viSetPostRetraceCallback(nullptr);
    pl::osSleepThread(&g_queue);
    EXPECT_EQ(pl::osGetFailedSleepCount(), 1u);
    pl::viReset();
}

} // namespace
