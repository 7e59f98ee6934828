// The frame pacing the console renderer builds on these services, in
// miniature: frames queue behind a break point, each display copy is held
// while its target buffer is on the television, the retrace flips buffers
// when the draw-sync token says a copy is done, and the main thread sleeps
// while two frames are queued.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/Graphics/plGraphics_State.h"
#include "platform/System/plSystem_Interrupts.h"
#include "platform/Threads/plThreads_Queue.h"
#include "platform/Time/plTime_Clock.h"
#include "platform/Video/plVideo_Interface.h"
#include "platform/Video/plVideo_Sim.h"

namespace
{

struct Frame
{
    void* end;
    std::uint8_t* xfb;
};

struct Pacing
{
    std::vector<std::uint8_t> buffers[2];
    std::deque<Frame> queue;
    std::uint8_t* display = nullptr;
    std::uint8_t* copy = nullptr;
    bool armed = false, wait = false, go = false;
    std::uint16_t lastToken = 0, newToken = 1;
    pl::OsThreadQueue sleepers;
    int sleeps = 0;
    std::vector<std::uint8_t> shown; // the luma on the television at each retrace
};
Pacing* g_p = nullptr;

std::uint8_t* other(std::uint8_t* xfb)
{
    return xfb == g_p->buffers[0].data() ? g_p->buffers[1].data() : g_p->buffers[0].data();
}

void release()
{
    g_p->queue.pop_front();
    pl::osWakeupThread(&g_p->sleepers);
    if (g_p->queue.empty())
    {
        pl::gxDisableBreakPt();
        g_p->armed = false;
    }
    else
        pl::gxEnableBreakPt(g_p->queue.front().end);
}

void breakPoint()
{
    ASSERT_FALSE(g_p->queue.empty());
    if (g_p->queue.front().xfb == g_p->display)
        g_p->wait = true; // its copy would overwrite the picture on show
    else
        release();
}

void preRetrace(std::uint32_t)
{
    const std::uint16_t token = pl::gxReadDrawSync();
    if ((token & 1) != (g_p->lastToken & 1))
    {
        g_p->lastToken = token;
        g_p->display = other(g_p->display);
        pl::viSetNextFrameBuffer(g_p->display);
    }
    pl::viFlush();
    g_p->go = true;
}

void postRetrace(std::uint32_t)
{
    g_p->shown.push_back(static_cast<const std::uint8_t*>(pl::viGetShownFrameBuffer())[0]);
    if (g_p->wait && g_p->go)
    {
        release();
        g_p->wait = g_p->go = false;
    }
}

void beginFrame()
{
    const bool enabled = pl::disableInterrupts();
    if (g_p->queue.size() >= 2)
    {
        pl::osSleepThread(&g_p->sleepers);
        ++g_p->sleeps;
    }
    pl::restoreInterrupts(enabled);
}

// The frame's picture: the frame buffer cleared to the copy-clear colour by
// a copy of no size, as the renderer starts a frame.
void drawFrame()
{
    pl::gxSetDispCopyDst(0, 0);
    pl::gxCopyDisp(nullptr, true);
    pl::gxSetDispCopyDst(640, 480);
}

void displayFrame()
{
    pl::gxFlush();
    void* read = nullptr;
    void* end = nullptr;
    pl::gxGetFifoPtrs(pl::gxGetCPUFifo(), &read, &end);
    const bool enabled = pl::disableInterrupts();
    g_p->queue.push_back({end, g_p->copy});
    pl::restoreInterrupts(enabled);
    if (!g_p->armed)
    {
        g_p->armed = true;
        pl::gxEnableBreakPt(end);
    }
    pl::gxSetDrawSync(g_p->newToken);
    pl::gxCopyDisp(g_p->copy, true);
    pl::gxFlush();
    g_p->newToken ^= 1;
    g_p->copy = other(g_p->copy);
}

std::uint8_t luma(int frame)
{
    const std::uint8_t level = static_cast<std::uint8_t>(20 + 30 * frame);
    return pl::viRgbToYCbCr(level, level, level).y;
}

TEST(FramePacing, EveryFrameIsShownOnceInOrderAndNoCopyOverwritesThePictureOnShow)
{
    Pacing p;
    g_p = &p;
    pl::gxResetState();
    pl::viReset();
    pl::clearPendingInterrupts();
    alignas(32) static std::uint8_t fifo[0x4000];
    pl::gxInit(fifo, sizeof fifo);
    pl::viInit();
    for (auto& b : p.buffers)
        b.assign(pl::VI_XFB_SIZE, 0);
    p.display = p.buffers[0].data();
    p.copy = p.buffers[1].data();
    pl::gxSetCopyClear({0, 0, 0, 255}, 0xFFFFFF);
    drawFrame();
    pl::gxCopyDisp(p.display, true);
    pl::viSetNextFrameBuffer(p.display);
    pl::viFlush();
    pl::osInitThreadQueue(&p.sleepers);
    pl::viSetPreRetraceCallback(&preRetrace);
    pl::viSetPostRetraceCallback(&postRetrace);
    pl::gxSetBreakPointCallback(&breakPoint);
    pl::viWaitForRetrace(); // the black start-up picture

    // The processor makes frames twice as fast as the television shows them.
    const int frames = 6;
    for (int f = 0; f < frames; ++f)
    {
        beginFrame();
        const std::uint8_t level = static_cast<std::uint8_t>(20 + 30 * f);
        pl::gxSetCopyClear({level, level, level, 255}, 0xFFFFFF);
        drawFrame();
        displayFrame();
        pl::viRunVirtualTime(pl::TIME_BASE_TICKS_PER_SECOND / 120);
    }
    while (!p.queue.empty() && pl::viGetRetraceCount() < 100)
        pl::viWaitForRetrace();
    pl::viWaitForRetrace();

    // Each frame appears, in order, and stays at least one retrace.
    std::vector<std::uint8_t> distinct;
    for (std::uint8_t y : p.shown)
        if (distinct.empty() || distinct.back() != y)
            distinct.push_back(y);
    std::vector<std::uint8_t> expected = {pl::viRgbToYCbCr(0, 0, 0).y};
    for (int f = 0; f < frames; ++f)
        expected.push_back(luma(f));
    EXPECT_EQ(distinct, expected);
    EXPECT_GT(p.sleeps, 0) << "two frames queued: the main thread slept";
    EXPECT_EQ(pl::osGetFailedSleepCount(), 0u);
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);

    pl::viSetPreRetraceCallback(nullptr);
    pl::viSetPostRetraceCallback(nullptr);
    pl::gxSetBreakPointCallback(nullptr);
    pl::gxResetState();
    pl::viReset();
    g_p = nullptr;
}

} // namespace
