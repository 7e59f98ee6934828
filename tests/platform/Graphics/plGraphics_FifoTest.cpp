#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/Graphics/plGraphics_Backend.h"
#include "platform/Graphics/plGraphics_DisplayList.h"
#include "platform/Graphics/plGraphics_Raster.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/Graphics/plGraphics_State.h"
#include "platform/System/plSystem_Interrupts.h"
#include "platform/Video/plVideo_Interface.h"
#include "platform/Video/plVideo_Sim.h"

namespace
{

struct GraphicsFifo : ::testing::Test
{
    alignas(32) std::uint8_t fifo[4096] = {};
    void SetUp() override
    {
        pl::gxResetState();
        pl::viReset();
        pl::clearPendingInterrupts();
        pl::gxSetBreakPointCallback(nullptr);
        pl::gxInit(fifo, sizeof fifo);
        pl::gxClearCallLog();
    }
    void TearDown() override
    {
        pl::gxSimKeepCallLog(true);
        pl::gxSetBreakPointCallback(nullptr);
        pl::gxResetState();
        pl::viReset();
        pl::clearPendingInterrupts();
    }
};

int g_breakPoints = 0;
void countBreakPoint()
{
    ++g_breakPoints;
}

// The processor's read pointer and the write pointer.
std::pair<void*, void*> fifoPointers()
{
    void* read = nullptr;
    void* write = nullptr;
    pl::gxGetFifoPtrs(pl::gxGetCPUFifo(), &read, &write);
    return {read, write};
}

void* writePointer()
{
    return fifoPointers().second;
}

// The text-drawing set-up of the disc-error screen: additive blending on
// top of everything, an orthographic 640 x 480 projection, no colour
// channels, one replacing stage, direct 16-bit positions and texels.
TEST_F(GraphicsFifo, ASmallScenarioIsLoggedCallByCallAndSetsTheState)
{
    pl::gxSetCullMode(pl::GX_CULL_NONE);
    pl::gxSetZMode(true, pl::GX_ALWAYS, true);
    pl::gxSetBlendMode(pl::GX_BM_BLEND, pl::GX_BL_ONE, pl::GX_BL_ONE, pl::GX_LO_CLEAR);
    pl::gxSetNumChans(0);
    pl::gxSetNumTevStages(1);
    pl::gxSetTevOp(0, pl::GX_REPLACE);
    pl::gxSetTevOrder(0, pl::GX_TEXCOORD0, pl::GX_TEXMAP0, pl::GX_COLOR_NULL);
    pl::gxClearVtxDesc();
    pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_DIRECT);
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_S16, 0);
    pl::gxSetTevSwapModeTable(1, pl::GX_CH_RED, pl::GX_CH_RED, pl::GX_CH_RED, pl::GX_CH_ALPHA);

    const std::vector<std::string> expected = {
        "GXSetCullMode(0)",
        "GXSetZMode(1, 7, 1)",
        "GXSetBlendMode(1, 1, 1, 0)",
        "GXSetNumChans(0)",
        "GXSetNumTevStages(1)",
        "GXSetTevOp(0, 3)",
        "GXSetTevColorIn(0, 15, 15, 15, 8)", // zero, zero, zero, texture colour
        "GXSetTevAlphaIn(0, 7, 7, 7, 4)",    // zero, zero, zero, texture alpha
        "GXSetTevColorOp(0, 0, 0, 0, 1, 0)",
        "GXSetTevAlphaOp(0, 0, 0, 0, 1, 0)",
        "GXSetTevOrder(0, 0, 0, 255)",
        "GXClearVtxDesc()",
        "GXSetVtxDesc(9, 1)",
        "GXSetVtxAttrFmt(0, 9, 1, 3, 0)",
        "GXSetTevSwapModeTable(1, 0, 0, 0, 3)",
    };
    EXPECT_EQ(pl::gxGetCallLog(), expected);

    const pl::GxState& s = pl::gxGetState();
    EXPECT_EQ(s.cullMode, pl::GX_CULL_NONE);
    EXPECT_EQ(s.zFunction, pl::GX_ALWAYS);
    EXPECT_EQ(s.tev[0].colorIn[3], pl::GX_CC_TEXC);
    EXPECT_EQ(s.tev[0].texMap, pl::GX_TEXMAP0);
    EXPECT_EQ(s.swapTables[1][1], pl::GX_CH_RED);
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
}

// With the call log off, calls still set the state and primitives are still
// recorded with their vertices; only the log stays empty, until it is on again.
TEST_F(GraphicsFifo, WithTheCallLogOffCallsStillTakeEffectButAreNotLogged)
{
    pl::gxSimKeepCallLog(false);
    pl::gxSetCullMode(pl::GX_CULL_NONE);
    pl::gxClearVtxDesc();
    pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_DIRECT);
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_F32, 0);
    pl::gxBegin(pl::GX_TRIANGLES, 0, 3);
    pl::gxPosition3f32(0.0f, 0.0f, 0.0f);
    pl::gxPosition3f32(1.0f, 0.0f, 0.0f);
    pl::gxPosition3f32(0.0f, 1.0f, 0.0f);
    pl::gxEnd();
    EXPECT_TRUE(pl::gxGetCallLog().empty());
    EXPECT_EQ(pl::gxGetState().cullMode, pl::GX_CULL_NONE);
    ASSERT_EQ(pl::gxGetDraws().size(), 1u);
    ASSERT_EQ(pl::gxGetDraws()[0].vertices.size(), 3u);
    EXPECT_EQ(pl::gxGetDraws()[0].vertices[1].position[0], 1.0f);

    pl::gxSimKeepCallLog(true);
    pl::gxSetCullMode(pl::GX_CULL_BACK);
    EXPECT_EQ(pl::gxGetCallLog(), std::vector<std::string>{"GXSetCullMode(2)"});
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
}

TEST_F(GraphicsFifo, TheBreakPointHoldsLaterCommandsUntilReleased)
{
    g_breakPoints = 0;
    pl::gxSetBreakPointCallback(&countBreakPoint);
    pl::gxSetCopyClear({255, 0, 0, 255}, 0xFFFFFF);
    std::vector<std::uint8_t> xfb(pl::VI_XFB_SIZE, 0);
    // The frame buffer cleared to red by a copy of no size.
    pl::gxSetDispCopyDst(0, 0);
    pl::gxCopyDisp(nullptr, true);
    pl::gxSetDispCopyDst(640, 480);

    pl::gxEnableBreakPt(writePointer());
    pl::gxSetDrawSync(7);
    pl::gxCopyDisp(xfb.data(), true);
    EXPECT_EQ(pl::gxSimQueuedCommands(), 2u);
    EXPECT_EQ(pl::gxReadDrawSync(), 0) << "the token is behind the break point";
    EXPECT_EQ(xfb[0], 0) << "the copy is behind the break point";
    EXPECT_EQ(g_breakPoints, 0) << "an interrupt waits for a delivery point";

    pl::gxFlush();
    EXPECT_EQ(g_breakPoints, 1);
    EXPECT_EQ(pl::gxReadDrawSync(), 0) << "still held after the callback";
    pl::gxFlush();
    EXPECT_EQ(g_breakPoints, 1) << "one interrupt for one arrival";

    pl::gxDisableBreakPt();
    EXPECT_EQ(pl::gxSimQueuedCommands(), 0u);
    EXPECT_EQ(pl::gxReadDrawSync(), 7);
    pl::ViYCbCr red = pl::viRgbToYCbCr(255, 0, 0);
    EXPECT_EQ(xfb[0], red.y);
    EXPECT_EQ(xfb[1], red.cb);
    EXPECT_EQ(xfb[3], red.cr);
}

TEST_F(GraphicsFifo, MovingTheBreakPointLetsThroughWhatIsBeforeIt)
{
    pl::gxEnableBreakPt(writePointer());
    pl::gxSetDrawSync(1);
    void* second = writePointer();
    pl::gxSetDrawSync(2);
    EXPECT_EQ(pl::gxReadDrawSync(), 0);
    pl::gxEnableBreakPt(second);
    EXPECT_EQ(pl::gxReadDrawSync(), 1);
    EXPECT_EQ(pl::gxSimQueuedCommands(), 1u);

    pl::gxAbortFrame();
    EXPECT_EQ(pl::gxSimQueuedCommands(), 0u);
    EXPECT_EQ(pl::gxReadDrawSync(), 1) << "an aborted command never reaches the processor";
    pl::gxSetDrawSync(3);
    EXPECT_EQ(pl::gxReadDrawSync(), 3) << "the abort disabled the break point";
}

// Bytes written one value at a time are a command each: a break point
// between them, or within one, stops the processor at the end of the
// command it falls in, and the commands behind it stay queued; a flush of
// no bytes at the break point waits there too.
TEST_F(GraphicsFifo, ABreakPointAmongWrittenBytesStopsAtTheEndOfTheCommandItFallsIn)
{
    auto* const at = static_cast<std::uint8_t*>(writePointer());
    pl::gxEnableBreakPt(at);
    for (int i = 0; i < 10; ++i)
        pl::gxWriteU8(0x61);
    for (int i = 0; i < 3; ++i)
        pl::gxWriteU16(0x1234);
    void* const afterWords = writePointer();
    pl::gxWriteU32(5);
    pl::gxFlush();
    pl::gxSetDrawSync(5);
    EXPECT_EQ(pl::gxSimQueuedCommands(), 16u);
    EXPECT_EQ(fifoPointers().first, at);

    struct tStop
    {
        std::uint8_t* breakPoint;
        std::uint8_t* read; // where the processor stops
        std::uint32_t queued;
    };
    const tStop stops[] = {
        {at + 4, at + 4, 12},   // between two bytes
        {at + 11, at + 12, 5},  // within the first 16-bit word
        {at + 16, at + 16, 3},  // after the words: the 32-bit word, the flush and the token wait
        {at + 20, at + 20, 2},  // at the flush of no bytes, which waits there
    };
    for (const tStop& s : stops)
    {
        SCOPED_TRACE(s.breakPoint - at);
        pl::gxEnableBreakPt(s.breakPoint);
        EXPECT_EQ(fifoPointers().first, s.read);
        EXPECT_EQ(pl::gxSimQueuedCommands(), s.queued);
        EXPECT_EQ(pl::gxReadDrawSync(), 0);
    }
    EXPECT_EQ(static_cast<void*>(at + 16), afterWords);
    pl::gxDisableBreakPt();
    EXPECT_EQ(pl::gxSimQueuedCommands(), 0u);
    EXPECT_EQ(pl::gxReadDrawSync(), 5);
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
}

void releaseOnSecondRetrace(std::uint32_t count)
{
    if (count == 2)
        pl::gxDisableBreakPt();
}

// The frame pacing's case: the processor waits at the break point until a
// retrace has flipped the display and the post-retrace callback releases it.
TEST_F(GraphicsFifo, DrawDoneWaitsThroughRetracesUntilAnInterruptReleasesTheProcessor)
{
    pl::viInit();
    pl::viSetPostRetraceCallback(&releaseOnSecondRetrace);
    pl::gxEnableBreakPt(writePointer());
    pl::gxSetDrawSync(9);
    pl::gxDrawDone();
    EXPECT_EQ(pl::gxReadDrawSync(), 9);
    EXPECT_EQ(pl::viGetRetraceCount(), 2u);
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
}

TEST_F(GraphicsFifo, CopiesWriteOnlyTheDestinationTheySet)
{
    pl::gxSetCopyClear({0, 0, 255, 128}, 0);
    // A zero-size display copy clears the frame buffer without writing anything.
    std::uint8_t scratch[64];
    std::memset(scratch, 0xAB, sizeof scratch);
    pl::gxSetDispCopyDst(0, 0);
    pl::gxCopyDisp(scratch, true);
    EXPECT_EQ(scratch[0], 0xAB);

    // An 8 x 4 RGBA8 texture: two tiles of alpha-red pairs then green-blue.
    alignas(32) std::uint8_t texture[128 + 32];
    std::memset(texture, 0xEE, sizeof texture);
    pl::gxSetTexCopySrc(0, 0, 8, 4);
    pl::gxSetTexCopyDst(8, 4, pl::GX_TF_RGBA8, false);
    pl::gxCopyTex(texture, false);
    for (int tile = 0; tile < 2; ++tile)
    {
        EXPECT_EQ(texture[tile * 64 + 0], 255);  // alpha: the RGB8 frame buffer has none
        EXPECT_EQ(texture[tile * 64 + 1], 0);    // red
        EXPECT_EQ(texture[tile * 64 + 32], 0);   // green
        EXPECT_EQ(texture[tile * 64 + 63], 255); // blue
    }
    EXPECT_EQ(texture[128], 0xEE) << "nothing past the texture";
}

// Held display copies (a host without a window): a copy writes nothing
// until its buffer is resolved, then the buffer holds exactly what a copy
// made at once would have written from the frame buffer as it was at the
// copy; the copy's clear happens at the copy; a later copy into the same
// buffer replaces the held one; a resolve of a buffer with nothing held,
// or a second resolve, writes nothing.
TEST_F(GraphicsFifo, AHeldDisplayCopyWritesWhatTheCopyFoundOnceItsBufferIsRead)
{
    struct Holding
    {
        Holding() { pl::gxHoldDisplayCopies(true); }
        ~Holding() { pl::gxHoldDisplayCopies(false); }
    };
    const auto clearTo = [](pl::GxColor c)
    {
        pl::gxSetCopyClear(c, 0xFFFFFF);
        pl::gxSetDispCopyDst(0, 0);
        pl::gxCopyDisp(nullptr, true);
        pl::gxSetDispCopyDst(640, 480);
    };
    pl::gxSetDispCopySrc(0, 0, 640, 480);
    const pl::ViYCbCr red = pl::viRgbToYCbCr(255, 0, 0), green = pl::viRgbToYCbCr(0, 255, 0),
                      blue = pl::viRgbToYCbCr(0, 0, 255);
    std::vector<std::uint8_t> a(pl::VI_XFB_SIZE, 0), b(pl::VI_XFB_SIZE, 0), now(pl::VI_XFB_SIZE, 0);
    {
        Holding holding;
        clearTo({255, 0, 0, 255});
        pl::gxSetCopyClear({0, 255, 0, 255}, 0xFFFFFF);
        pl::gxCopyDisp(a.data(), true); // red held, the frame buffer cleared to green
        pl::gxCopyDisp(b.data(), false);
        EXPECT_EQ(std::count(a.begin(), a.end(), 0), std::ptrdiff_t(a.size())) << "a held copy writes nothing";
        EXPECT_EQ(std::count(b.begin(), b.end(), 0), std::ptrdiff_t(b.size()));
        pl::gxResolveDisplayCopy(b.data());
        EXPECT_EQ(b[0], green.y) << "the clear of the copy before happened at that copy";
        EXPECT_EQ(b[1], green.cb);
        pl::gxResolveDisplayCopy(a.data());
        EXPECT_EQ(a[0], red.y);
        EXPECT_EQ(a[1], red.cb);
        EXPECT_EQ(a[a.size() - 1], red.cr);
        // Resolved once: a buffer the program then changes keeps the change.
        a[0] = 7;
        pl::gxResolveDisplayCopy(a.data());
        pl::gxResolveDisplayCopy(now.data());
        EXPECT_EQ(a[0], 7);
        EXPECT_EQ(now[0], 0);
        // A second copy into a buffer replaces the one held for it.
        clearTo({0, 0, 255, 255});
        pl::gxCopyDisp(b.data(), false);
        clearTo({255, 0, 0, 255});
        pl::gxCopyDisp(b.data(), false);
        pl::gxResolveDisplayCopy(b.data());
        EXPECT_EQ(b[0], red.y);
        clearTo({0, 0, 255, 255});
        pl::gxCopyDisp(b.data(), false);
        pl::gxResolveDisplayCopy(b.data());
        EXPECT_EQ(b[0], blue.y);
    }
    // The same frame buffer copied at once gives the same bytes.
    pl::gxCopyDisp(now.data(), false);
    EXPECT_TRUE(now == b) << "a held copy's pixels differ from an immediate copy's";
}

// A held display copy of a rectangle away from the frame buffer's corner,
// filtered, shared among two workers, with a clear that keeps alpha, into a
// buffer whose held record last kept a whole frame of other colours: once
// resolved, its buffer holds what the same copy made at once writes, and
// the copy leaves the frame buffer as that copy does.
TEST_F(GraphicsFifo, AHeldCopyOfPartOfTheFrameBufferResolvesToTheCopyMadeAtOnce)
{
    pl::gxRasterSetThreads(2);
    const auto paint = [](std::uint32_t seed)
    {
        pl::GxEfb& efb = pl::gxEfb();
        for (std::uint32_t y = 0; y < pl::GxEfb::HEIGHT; ++y)
            for (std::uint32_t x = 0; x < pl::GxEfb::WIDTH; ++x)
                efb.color[y * pl::GxEfb::WIDTH + x] = {
                    static_cast<std::uint8_t>(x * 3 + seed), static_cast<std::uint8_t>(y * 5 + x),
                    static_cast<std::uint8_t>(x ^ y ^ seed), static_cast<std::uint8_t>(x + 2 * y)};
        std::fill(efb.depth.begin(), efb.depth.end(), 0x345678u);
    };
    const std::uint8_t samples[12][2] = {};
    const std::uint8_t filter[7] = {4, 8, 12, 16, 12, 8, 4};
    pl::gxSetDispCopySrc(0, 0, 640, 480);
    pl::gxSetDispCopyDst(640, 480);
    std::vector<std::uint8_t> atOnce(pl::VI_XFB_SIZE, 0), held(pl::VI_XFB_SIZE, 0);
    pl::gxHoldDisplayCopies(true);
    paint(99);
    pl::gxCopyDisp(held.data(), false);
    pl::gxResolveDisplayCopy(held.data());
    std::fill(held.begin(), held.end(), 0);

    pl::gxSetCopyFilter(false, samples, true, filter);
    pl::gxSetDispCopySrc(24, 10, 320, 200);
    pl::gxSetDispCopyDst(320, 200);
    pl::gxSetCopyClear({10, 20, 30, 40}, 0x123456);
    pl::gxSetAlphaUpdate(false);
    paint(0);
    pl::gxCopyDisp(held.data(), true);
    const pl::GxEfb afterHeld = pl::gxEfb();
    pl::gxResolveDisplayCopy(held.data());
    pl::gxHoldDisplayCopies(false);
    paint(0);
    pl::gxCopyDisp(atOnce.data(), true);
    const pl::GxEfb& afterAtOnce = pl::gxEfb();
    pl::gxRasterSetThreads(0);

    EXPECT_TRUE(afterHeld.color == afterAtOnce.color);
    EXPECT_TRUE(afterHeld.depth == afterAtOnce.depth);
    EXPECT_EQ(afterHeld.color[20 * pl::GxEfb::WIDTH + 30], (pl::GxColor{10, 20, 30, 70})) << "cleared, alpha kept";
    ASSERT_EQ(atOnce.size(), held.size());
    for (std::size_t i = 0; i < atOnce.size(); ++i)
        ASSERT_EQ(held[i], atOnce[i]) << "byte " << i;
}

// A 640-wide, 480-line mode: 480 lines of 640 pixels, 614,400 bytes; a
// 650-wide one takes 656 columns.
TEST_F(GraphicsFifo, DisplayCopyLinesAndFrameBufferSizesFollowTheMode)
{
    pl::gxSetDispCopySrc(0, 0, 640, 480);
    EXPECT_EQ(pl::gxSetDispCopyYScale(480.0f / 480.0f), 480u);
    pl::GxRenderMode mode = pl::GX_NTSC_480_INT_DF;
    pl::viConfigure(mode);
    EXPECT_EQ(pl::viGetXfbSize(), 614400u);
    mode.fbWidth = 650;
    pl::viConfigure(mode);
    EXPECT_EQ(pl::viGetXfbSize(), 656u * 480u * 2u);
}

TEST_F(GraphicsFifo, TextureBufferSizesCoverWholeTiles)
{
    struct tCase
    {
        std::uint16_t width, height;
        std::uint32_t format;
        bool mipmap;
        std::uint8_t levels;
        std::uint32_t bytes;
    };
    const tCase cases[] = {
        {640, 480, pl::GX_TF_RGBA8, false, 0, 640 * 480 * 4},
        {8, 8, pl::GX_TF_CMPR, false, 0, 32},
        {10, 5, pl::GX_TF_C8, false, 0, 4 * 32}, // 8 x 4 tiles: 2 x 2
        {4, 4, pl::GX_TF_RGB5A3, false, 0, 32},
        {8, 8, pl::GX_TF_RGB565, true, 0, 128 + 32 + 32 + 32}, // 8, 4, 2, 1
        {8, 8, pl::GX_TF_RGB565, true, 2, 128 + 32},
        {8, 8, 0x7, false, 0, 0}, // not a texture format
    };
    for (const tCase& c : cases)
        EXPECT_EQ(pl::gxGetTexBufferSize(c.width, c.height, c.format, c.mipmap, c.levels), c.bytes)
            << c.width << " x " << c.height << " format " << c.format;
}

TEST_F(GraphicsFifo, LightsLoadIntoTheirSlotsWithTheSpotShape)
{
    pl::GxLightObj light;
    pl::gxInitLightColor(&light, {10, 20, 30, 255});
    pl::gxInitLightPos(&light, 1.0f, 2.0f, 3.0f);
    pl::gxInitLightSpot(&light, 60.0f, pl::GX_SP_COS2);
    pl::gxLoadLightObjImm(&light, pl::GX_LIGHT0 << 5);
    const pl::GxState& s = pl::gxGetState();
    EXPECT_EQ(s.lightsLoaded, 1u << 5);
    EXPECT_EQ(s.lights[5].color, (pl::GxColor{10, 20, 30, 255}));
    // cos 60 = 0.5: the cos-squared spot is 2 cos^2 - cos... zero at the cut-off.
    EXPECT_NEAR(s.lights[5].angleAttenuation[0], 0.0f, 1e-5f);
    EXPECT_NEAR(s.lights[5].angleAttenuation[1], -1.0f, 1e-5f);
    EXPECT_NEAR(s.lights[5].angleAttenuation[2], 2.0f, 1e-5f);

    pl::gxInitLightSpot(&light, 95.0f, pl::GX_SP_COS);
    EXPECT_EQ(light.angleAttenuation[0], 1.0f) << "past 90 degrees the spot is off";
    pl::gxLoadLightObjImm(&light, 3); // two lights at once
    EXPECT_EQ(pl::gxGetErrorCount(), 1u);
}

} // namespace

namespace
{

// An emboss bump stage pair and a colour-indexed texture, as the texture
// pipeline sets them: the state record holds every part.
TEST_F(GraphicsFifo, BumpAndIndirectStagesAndPalettesLandInTheStateRecord)
{
    alignas(32) static const std::uint8_t texels[32] = {};
    alignas(32) static const std::uint8_t colours[32] = {};
    pl::GxTlutObj tlut;
    pl::GxTexObj texture;
    pl::gxInitTlutObj(&tlut, colours, pl::GX_TL_RGB5A3, 16);
    pl::gxInitTexObjCI(&texture, texels, 8, 4, pl::GX_TF_C8, pl::GX_REPEAT, pl::GX_CLAMP, false, 3);
    pl::gxInitTexObjLOD(&texture, 3, pl::GX_LINEAR, 0.0f, 0.0f, 0.0f, false, false, pl::GX_ANISO_1);
    pl::gxLoadTlut(&tlut, 3);
    pl::gxLoadTexObj(&texture, 2);

    pl::gxSetTexCoordGen2(0, pl::GX_TG_MTX2x4, pl::GX_TG_TEX0, pl::GX_IDENTITY, false, pl::GX_PTIDENTITY);
    pl::gxSetTexCoordGen2(1, pl::GX_TG_BUMP0 + 3, pl::GX_TG_TEXCOORD0, pl::GX_IDENTITY, false,
                          pl::GX_PTIDENTITY);
    pl::gxSetTevKColor(0, {48, 48, 48, 48});
    pl::gxSetTevKColorSel(5, 12);
    const float bump[2][3] = {{0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}};
    pl::gxSetIndTexMtx(pl::GX_ITM_0, bump, 0);
    pl::gxSetIndTexOrder(pl::GX_INDTEXSTAGE0, 1, 2);
    pl::gxSetIndTexCoordScale(pl::GX_INDTEXSTAGE0, 0, 0);
    pl::gxSetTevIndBumpXYZ(5, pl::GX_INDTEXSTAGE0, pl::GX_ITM_0);

    float sphere[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}};
    pl::gxLoadTexMtxImm(sphere, pl::GX_PTTEXMTX0, pl::GX_MTX3x4);
    pl::gxLoadTexMtxImm(sphere, pl::GX_TEXMTX0 + 3, pl::GX_MTX2x4);

    const pl::GxState& s = pl::gxGetState();
    EXPECT_EQ(s.tluts[3], tlut);
    EXPECT_EQ(s.texMaps[2].tlut, 3u);
    EXPECT_EQ(s.texMaps[2].minFilter, 3u);
    EXPECT_EQ(s.texMaps[2].wrapS, pl::GX_REPEAT);
    EXPECT_EQ(s.texMapsLoaded, 1u << 2);
    EXPECT_EQ(s.texCoordGens[1].function, pl::GX_TG_BUMP0 + 3);
    EXPECT_EQ(s.texCoordGens[1].source, pl::GX_TG_TEXCOORD0);
    EXPECT_EQ(s.tevKColors[0], (pl::GxColor{48, 48, 48, 48}));
    EXPECT_EQ(s.tev[5].konstColorSel, 12u);
    EXPECT_EQ(s.indMatrices[0].offset[1][1], 0.5f);
    EXPECT_EQ(s.indStages[0].texMap, 2u);
    EXPECT_EQ(s.tev[5].indirect[3], pl::GX_ITM_0) << "the stage's indirect matrix";
    EXPECT_EQ(s.postTextureMatrices[0][2][3], 1.0f);
    EXPECT_EQ(s.textureMatrices[pl::GX_TEXMTX0 + 3][1][1], 1.0f);
    EXPECT_EQ(s.textureMatrices[pl::GX_TEXMTX0 + 3][2][3], 0.0f) << "a 2 x 4 load leaves the third row";
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);

    pl::gxSetTevDirect(5);
    EXPECT_EQ(s.tev[5].indirect[3], pl::GX_ITM_OFF);
}

// The FIFO is a ring: a break point names a place in it by pointer, and
// the processor stops at the next time the ring passes there.
TEST(GraphicsRing, ABreakPointAfterTheRingHasWrappedStopsAtTheRightLap)
{
    pl::gxResetState();
    alignas(32) static std::uint8_t ring[64];
    pl::gxInit(ring, sizeof ring);
    for (std::uint16_t i = 0; i < 12; ++i)
        pl::gxSetDrawSync(100); // 120 bytes: once round and more
    pl::gxSimStallProcessor(true);
    pl::gxSetDrawSync(1);
    void* read = nullptr;
    void* afterFirst = nullptr;
    pl::gxGetFifoPtrs(pl::gxGetCPUFifo(), &read, &afterFirst);
    EXPECT_EQ(afterFirst, ring + (130 % 64));
    pl::gxSetDrawSync(2);
    pl::gxEnableBreakPt(afterFirst);
    pl::gxSimStallProcessor(false);
    EXPECT_EQ(pl::gxReadDrawSync(), 1);
    EXPECT_EQ(pl::gxSimQueuedCommands(), 1u);
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);

    // Stalled, more than the ring holds is an overrun.
    pl::gxSimStallProcessor(true);
    for (int i = 0; i < 7; ++i)
        pl::gxSetDrawSync(3);
    EXPECT_GT(pl::gxGetErrorCount(), 0u);
    pl::gxSimStallProcessor(false);
    pl::gxResetState();
}

} // namespace

namespace
{

void releaseOnRetraceTwo(std::uint32_t count)
{
    if (count == 2)
        pl::gxDisableBreakPt();
}

// A writer that fills the FIFO behind a held break point waits, as the
// console's would, until the retrace callback releases the processor.
TEST(GraphicsRing, AFullFifoStallsTheWriterUntilAnInterruptMakesRoom)
{
    pl::gxResetState();
    pl::viReset();
    pl::clearPendingInterrupts();
    alignas(32) static std::uint8_t ring[64];
    pl::gxInit(ring, sizeof ring);
    pl::viInit();
    pl::viSetPostRetraceCallback(&releaseOnRetraceTwo);
    pl::gxEnableBreakPt(writePointer());
    for (std::uint16_t token = 1; token <= 10; ++token)
        pl::gxSetDrawSync(token); // 100 bytes into a 64-byte ring
    EXPECT_EQ(pl::viGetRetraceCount(), 2u);
    EXPECT_EQ(pl::gxReadDrawSync(), 10);
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);

    // Masked, nothing can release it: the overrun is counted, not waited on.
    pl::gxEnableBreakPt(writePointer());
    const bool enabled = pl::disableInterrupts();
    for (std::uint16_t token = 1; token <= 10; ++token)
        pl::gxSetDrawSync(token);
    pl::restoreInterrupts(enabled);
    EXPECT_GT(pl::gxGetErrorCount(), 0u);
    EXPECT_EQ(pl::viGetRetraceCount(), 2u);

    pl::viSetPostRetraceCallback(nullptr);
    pl::gxResetState();
    pl::viReset();
    pl::clearPendingInterrupts();
}

} // namespace
