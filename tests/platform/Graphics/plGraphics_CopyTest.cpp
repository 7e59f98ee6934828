#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Graphics/plGraphics_Backend.h"
#include "platform/Graphics/plGraphics_Copy.h"
#include "platform/Graphics/plGraphics_Raster.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/Graphics/plGraphics_State.h"
#include "platform/Graphics/plGraphics_Texture.h"
#include "platform/Video/plVideo_Xfb.h"
#include "support/kTestSupport_Golden.h"

namespace
{

// Studio-range BT.601 values (luma, blue and red differences) of the
// primaries, black and white.
struct Yuv
{
    int y, cb, cr;
};
constexpr Yuv YUV_BLACK = {16, 128, 128}, YUV_WHITE = {235, 128, 128}, YUV_RED = {81, 90, 240},
              YUV_GREEN = {145, 54, 34}, YUV_BLUE = {41, 240, 110};

// Grey v's luma: 16 + 219 v / 255, rounded.
int greyLuma(int v)
{
    return (16 * 255 + 219 * v + 127) / 255;
}

void fillEfb(pl::GxEfb& efb, std::uint32_t left, std::uint32_t top, std::uint32_t width, std::uint32_t height,
             pl::GxColor c)
{
    for (std::uint32_t y = top; y < top + height; ++y)
        for (std::uint32_t x = left; x < left + width; ++x)
            efb.color[y * pl::GxEfb::WIDTH + x] = c;
}

pl::GxState displayCopy(std::uint32_t width, std::uint32_t height)
{
    pl::GxState s;
    const std::uint32_t source[4] = {0, 0, width, height};
    std::memcpy(s.dispCopySource, source, sizeof source);
    s.dispCopyWidth = width;
    s.dispCopyLines = height;
    return s;
}

TEST(EfbCopy, PixelFormatsReadAsTheyStore)
{
    const pl::GxColor stored = {0x87, 0x45, 0x23, 0x99};
    const struct
    {
        std::uint32_t format;
        pl::GxColor read;
    } cases[] = {
        {pl::GX_PF_RGB8_Z24, {0x87, 0x45, 0x23, 255}}, // no alpha: read as full
        {1, {134, 69, 32, 154}},                       // RGBA6: six bits, the top two repeated below
        {pl::GX_PF_RGB565_Z16, {132, 69, 33, 255}},    // 5-6-5, no alpha
    };
    for (const auto& c : cases)
        EXPECT_EQ(pl::gxEfbRead(c.format, stored), c.read) << "format " << c.format;
    EXPECT_EQ(pl::gxEfbRead(1, {255, 255, 255, 255}), (pl::GxColor{255, 255, 255, 255}));
    EXPECT_EQ(pl::gxEfbRead(pl::GX_PF_RGB565_Z16, {255, 255, 255, 0}), (pl::GxColor{255, 255, 255, 255}));
}

// Each pixel's luma, each pair's mean colour difference, the destination's
// 16-pixel line stride, nothing past the width or the lines.
TEST(EfbCopy, DisplayCopyStoresPairsOfPixelsInFourTwoTwo)
{
    pl::GxEfb efb;
    // Line 0: red, blue, green, green, white, black; line 1 all white.
    const pl::GxColor line0[6] = {{255, 0, 0, 255}, {0, 0, 255, 255},     {0, 255, 0, 255},
                                  {0, 255, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}};
    for (int x = 0; x < 6; ++x)
        efb.color[x] = line0[x];
    fillEfb(efb, 0, 1, 6, 1, {255, 255, 255, 0});
    pl::GxState s = displayCopy(6, 2);
    s.dispCopyLines = 1; // the second line is not written
    std::vector<std::uint8_t> xfb(2 * 32, 0xAA);
    pl::gxCopyEfbToXfb(s, efb, xfb.data(), false);

    const std::uint8_t expected[12] = {
        YUV_RED.y,   (YUV_RED.cb + YUV_BLUE.cb + 1) / 2,
        YUV_BLUE.y,  (YUV_RED.cr + YUV_BLUE.cr + 1) / 2,
        YUV_GREEN.y, YUV_GREEN.cb,
        YUV_GREEN.y, YUV_GREEN.cr,
        YUV_WHITE.y, (YUV_WHITE.cb + YUV_BLACK.cb + 1) / 2,
        YUV_BLACK.y, (YUV_WHITE.cr + YUV_BLACK.cr + 1) / 2,
    };
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(xfb[i], expected[i]) << "byte " << i;
    for (std::size_t i = 12; i < xfb.size(); ++i)
        ASSERT_EQ(xfb[i], 0xAA) << "byte " << i << " is past the copy";
}

// The vertical filter of the interlaced modes (7 7 | 12 12 12 | 7 7: 14,
// 36 and 14 sixty-fourths) over grey lines 0, 128, 255; the edge lines
// repeat themselves. Off, each line is itself.
TEST(EfbCopy, TheVerticalFilterBlendsEachLineWithItsNeighbours)
{
    pl::GxEfb efb;
    const std::uint8_t greys[3] = {0, 128, 255};
    for (std::uint32_t y = 0; y < 3; ++y)
        fillEfb(efb, 0, y, 16, 1, {greys[y], greys[y], greys[y], 255});
    pl::GxState s = displayCopy(16, 3);
    const std::uint8_t soft[7] = {7, 7, 12, 12, 12, 7, 7};
    std::memcpy(s.copyVerticalFilter, soft, sizeof soft);
    const struct
    {
        bool on;
        int filtered[3];
    } cases[] = {
        // (14 * 0 + 36 * 0 + 14 * 128 + 32) / 64 = 28; (36 * 128 + 14 * 255 + 32) / 64 = 128;
        // (14 * 128 + 50 * 255 + 32) / 64 = 227
        {true, {28, 128, 227}},
        {false, {0, 128, 255}},
    };
    for (const auto& c : cases)
    {
        s.copyVerticalFilterOn = c.on;
        std::vector<std::uint8_t> xfb(3 * 32, 0);
        pl::gxCopyEfbToXfb(s, efb, xfb.data(), false);
        for (int line = 0; line < 3; ++line)
        {
            EXPECT_EQ(xfb[line * 32], greyLuma(c.filtered[line])) << "filter " << c.on << ", line " << line;
            EXPECT_EQ(xfb[line * 32 + 1], 128);
        }
    }
}

// 255 (v / 255) ^ (1 / gamma): grey 128 becomes 170 at 1.7 and 186 at 2.2,
// grey 64 113 and 136.
TEST(EfbCopy, TheCopyGammaBrightensTheMiddleTones)
{
    pl::GxEfb efb;
    fillEfb(efb, 0, 0, 2, 1, {128, 128, 128, 255});
    fillEfb(efb, 2, 0, 2, 1, {64, 64, 64, 255});
    fillEfb(efb, 4, 0, 2, 1, {255, 255, 255, 255});
    pl::GxState s = displayCopy(6, 1);
    const struct
    {
        pl::GxGamma gamma;
        int greys[3];
    } cases[] = {
        {pl::GX_GM_1_0, {128, 64, 255}},
        {pl::GX_GM_1_7, {170, 113, 255}},
        {pl::GX_GM_2_2, {186, 136, 255}},
    };
    for (const auto& c : cases)
    {
        s.copyGamma = c.gamma;
        std::vector<std::uint8_t> xfb(32, 0);
        pl::gxCopyEfbToXfb(s, efb, xfb.data(), false);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(xfb[4 * i], greyLuma(c.greys[i])) << "gamma " << c.gamma << ", grey " << i;
    }
}

// A vertical scale of 2 takes each source line twice (step 128): 4 lines
// make 7; 1.5 (step 170) makes 5 from 4, source lines 0 0 1 1 2 as
// n * 170 / 256 falls; a destination of fewer lines cuts the copy short.
TEST(EfbCopy, TheVerticalScaleRepeatsSourceLines)
{
    pl::GxEfb efb;
    const pl::GxColor lines[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    const std::uint8_t rgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (std::uint32_t y = 0; y < 4; ++y)
        fillEfb(efb, 0, y, 16, 1, lines[y]);
    const struct
    {
        float scale;
        std::uint32_t destLines;
        std::vector<int> sourceLines;
    } cases[] = {
        {1.0f, 16, {0, 1, 2, 3}},
        {2.0f, 16, {0, 0, 1, 1, 2, 2, 3}},
        {1.5f, 16, {0, 0, 1, 1, 2}},
        {2.0f, 3, {0, 0, 1}},
    };
    for (const auto& c : cases)
    {
        pl::GxState s = displayCopy(16, 4);
        s.dispCopyYScale = c.scale;
        s.dispCopyLines = c.destLines;
        EXPECT_EQ(pl::gxDispCopyLineCount(4, c.scale), c.scale == 1.0f ? 4u : c.scale == 2.0f ? 7u : 5u);
        std::vector<std::uint8_t> xfb(16 * 2 * 16, 0);
        for (std::size_t i = 0; i < xfb.size(); i += 4) // black
            std::memcpy(&xfb[i], "\x10\x80\x10\x80", 4);
        pl::gxCopyEfbToXfb(s, efb, xfb.data(), false);
        kGoldenImage expected(16, static_cast<std::uint32_t>(c.sourceLines.size()) + 1);
        for (std::size_t n = 0; n < c.sourceLines.size(); ++n)
        {
            const std::uint8_t* p = rgb[c.sourceLines[n]];
            expected.fill(0, static_cast<std::uint32_t>(n), 16, 1, p[0], p[1], p[2]);
        }
        // The line after the copy keeps what it held (black).
        EXPECT_TRUE(
            kGoldenEquals("copy_yscale", kGoldenFromXfb(xfb.data(), 16, expected.height), expected, 2))
            << "scale " << c.scale << ", " << c.destLines << " lines";
    }
}

// A clear sets the rectangle only, and of colour, alpha and depth only what
// is being updated, in the pixel format's precision.
TEST(EfbCopy, ClearsHonourTheUpdatesAndThePixelFormat)
{
    const pl::GxColor old = {1, 2, 3, 4};
    const std::uint32_t oldZ = 0x123456;
    const struct
    {
        bool colour, alpha, depth;
        std::uint32_t format;
        pl::GxColor after;
        std::uint32_t afterZ;
    } cases[] = {
        {true, true, true, pl::GX_PF_RGB8_Z24, {0x87, 0x45, 0x23, 255}, 0xABCDEF},
        {true, false, false, pl::GX_PF_RGB8_Z24, {0x87, 0x45, 0x23, 4}, oldZ},
        {false, true, false, 1, {1, 2, 3, 154}, oldZ},
        {false, false, true, pl::GX_PF_RGB8_Z24, old, 0xABCDEF},
        {true, true, true, pl::GX_PF_RGB565_Z16, {132, 69, 33, 255}, 0xABCDEF},
    };
    for (const auto& c : cases)
    {
        pl::GxEfb efb;
        fillEfb(efb, 0, 0, 8, 8, old);
        for (std::uint32_t& z : efb.depth)
            z = oldZ;
        pl::GxState s;
        s.copyClear = {0x87, 0x45, 0x23, 0x99};
        s.copyClearZ = 0xFFABCDEF; // only 24 bits are kept
        s.colorUpdate = c.colour;
        s.alphaUpdate = c.alpha;
        s.zUpdate = c.depth;
        s.pixelFormat = c.format;
        // Five across: the rows are cleared several pixels at a time, and
        // the last one alone.
        const std::uint32_t rect[4] = {2, 3, 5, 2};
        pl::gxClearEfb(s, efb, rect);
        for (std::uint32_t y = 0; y < 8; ++y)
            for (std::uint32_t x = 0; x < 8; ++x)
            {
                const bool inside = x >= 2 && x < 7 && y >= 3 && y < 5;
                const std::size_t at = y * pl::GxEfb::WIDTH + x;
                ASSERT_EQ(efb.color[at], inside ? c.after : old) << x << "," << y << " format " << c.format;
                ASSERT_EQ(efb.depth[at], inside ? c.afterZ : oldZ) << x << "," << y;
            }
    }
}

// A copy with clear reads first, then clears its source rectangle; a
// rectangle reaching past the frame buffer stops at its edge.
TEST(EfbCopy, ADisplayCopyWithClearCopiesThenClears)
{
    pl::GxEfb efb;
    fillEfb(efb, 0, 0, 16, 2, {255, 255, 255, 255});
    pl::GxState s = displayCopy(16, 2);
    s.copyClear = {255, 0, 0, 255};
    std::vector<std::uint8_t> xfb(2 * 32, 0);
    pl::gxCopyEfbToXfb(s, efb, xfb.data(), true);
    EXPECT_EQ(xfb[0], YUV_WHITE.y);
    EXPECT_EQ(efb.color[0], (pl::GxColor{255, 0, 0, 255}));
    EXPECT_EQ(efb.color[pl::GxEfb::WIDTH + 15], (pl::GxColor{255, 0, 0, 255}));
    EXPECT_EQ(efb.color[16], (pl::GxColor{}));

    const std::uint32_t past[4] = {630, 520, 100, 100};
    pl::gxClearEfb(s, efb, past);
    EXPECT_EQ(efb.color.back(), (pl::GxColor{255, 0, 0, 255}));
    EXPECT_EQ(efb.color[519 * pl::GxEfb::WIDTH + 639], (pl::GxColor{}));
}

// Both copies start at their source rectangle's corner and, asked to,
// clear that rectangle only.
TEST(EfbCopy, CopiesReadAndClearTheirSourceRectangle)
{
    pl::GxEfb efb;
    fillEfb(efb, 4, 2, 2, 1, {255, 0, 0, 255});
    pl::GxState s;
    s.copyClear = {0, 0, 255, 255};
    const std::uint32_t source[4] = {4, 2, 2, 1};
    std::memcpy(s.dispCopySource, source, sizeof source);
    s.dispCopyWidth = 2;
    s.dispCopyLines = 1;
    std::vector<std::uint8_t> xfb(32, 0);
    pl::gxCopyEfbToXfb(s, efb, xfb.data(), false);
    EXPECT_EQ(xfb[0], YUV_RED.y);
    EXPECT_EQ(xfb[2], YUV_RED.y);
    EXPECT_EQ(xfb[1], YUV_RED.cb);

    std::memcpy(s.texCopySource, source, sizeof source);
    s.texCopyWidth = 2;
    s.texCopyHeight = 1;
    s.texCopyFormat = pl::GX_TF_RGBA8;
    alignas(32) std::uint8_t texels[64] = {};
    pl::gxCopyEfbToTexture(s, efb, texels, true);
    EXPECT_EQ(texels[1], 255) << "red of the first texel";
    EXPECT_EQ(texels[3], 255) << "red of the second";
    EXPECT_EQ(texels[33], 0) << "blue of the first";
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
        {
            const bool inside = y == 2 && (x == 4 || x == 5);
            EXPECT_EQ(efb.color[y * pl::GxEfb::WIDTH + x],
                      inside ? (pl::GxColor{0, 0, 255, 255}) : pl::GxColor{})
                << x << "," << y;
        }
}

// A depth format copies the depth, box-filtered like colour at half size:
// Z24X8 stores it as RGBA8 does its colour, alpha 255 and the depth's bytes
// for red, green and blue.
TEST(EfbCopy, ADepthCopyTakesTheDepth)
{
    pl::GxEfb efb;
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
            efb.depth[y * pl::GxEfb::WIDTH + x] = (x + y) % 2 ? 0x123456u : 0x123458u;
    pl::GxState s;
    const std::uint32_t source[4] = {0, 0, 8, 8};
    std::memcpy(s.texCopySource, source, sizeof source);
    s.texCopyWidth = 4;
    s.texCopyHeight = 4;
    s.texCopyFormat = pl::GX_TF_Z24X8;
    s.texCopyMipmap = true;
    alignas(32) std::uint8_t texels[64] = {};
    pl::gxCopyEfbToTexture(s, efb, texels, false);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(texels[2 * i], 255) << i;
        EXPECT_EQ(texels[2 * i + 1], 0x12) << i;
        EXPECT_EQ(texels[32 + 2 * i], 0x34) << i;
        EXPECT_EQ(texels[32 + 2 * i + 1], 0x57) << "the mean of 56, 58, 58, 56 at " << i;
    }
}

TEST(EfbCopy, AnyNumberOfThreadsCopiesTheSameBytes)
{
    // Copies big enough to be shared out among the rasteriser's workers,
    // some of sizes that end in part of a row of tiles, and a clear.
    auto run = [](std::uint32_t threads)
    {
        pl::gxRasterSetThreads(threads);
        pl::GxEfb efb;
        for (std::size_t i = 0; i < efb.color.size(); ++i)
        {
            efb.color[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                            static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i >> 3)};
            efb.depth[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu;
        }
        std::vector<std::vector<std::uint8_t>> out;
        pl::GxState s = displayCopy(640, 480);
        s.copyVerticalFilterOn = true;
        const std::uint8_t soft[7] = {7, 7, 12, 12, 12, 7, 7};
        std::memcpy(s.copyVerticalFilter, soft, sizeof soft);
        out.emplace_back(640u * 2u * 480u);
        pl::gxCopyEfbToXfb(s, efb, out.back().data(), false);
        const struct
        {
            std::uint32_t format, width, height;
            bool half;
        } copies[] = {{pl::GX_TF_RGB565, 640, 478, false},
                      {pl::GX_TF_RGBA8, 301, 203, true},
                      {pl::GX_TF_I4, 640, 477, false},
                      {pl::GX_TF_Z24X8, 640, 480, false}};
        for (const auto& c : copies)
        {
            const std::uint32_t box = c.half ? 2 : 1;
            const std::uint32_t source[4] = {0, 0, c.width * box, c.height * box};
            std::memcpy(s.texCopySource, source, sizeof source);
            s.texCopyWidth = c.width;
            s.texCopyHeight = c.height;
            s.texCopyFormat = c.format;
            s.texCopyMipmap = c.half;
            out.emplace_back(pl::gxTiledSize(c.format, c.width, c.height));
            pl::gxCopyEfbToTexture(s, efb, out.back().data(), false);
        }
        s.copyClear = {1, 2, 3, 4};
        s.copyClearZ = 0x123456;
        const std::uint32_t rect[4] = {3, 5, 600, 400};
        pl::gxClearEfb(s, efb, rect);
        out.emplace_back(reinterpret_cast<const std::uint8_t*>(efb.color.data()),
                         reinterpret_cast<const std::uint8_t*>(efb.color.data() + efb.color.size()));
        out.emplace_back(reinterpret_cast<const std::uint8_t*>(efb.depth.data()),
                         reinterpret_cast<const std::uint8_t*>(efb.depth.data() + efb.depth.size()));
        return out;
    };
    const auto one = run(1);
    for (std::uint32_t threads : {2u, 3u, 8u})
    {
        SCOPED_TRACE(threads);
        const auto many = run(threads);
        ASSERT_EQ(many.size(), one.size());
        for (std::size_t i = 0; i < one.size(); ++i)
            EXPECT_TRUE(many[i] == one[i]) << "output " << i;
    }
    pl::gxRasterSetThreads(0);
}

// ---------------------------------------------------------------------------
// Copies at the processor, with the rasteriser and the pixel stage.

const pl::GxColor C_RED{255, 0, 0, 255}, C_GREEN{0, 255, 0, 255}, C_BLUE{0, 0, 255, 255},
    C_WHITE{255, 255, 255, 255};

struct ProcessorCopy : ::testing::Test
{
    alignas(32) std::uint8_t fifo[0x10000] = {};
    void SetUp() override
    {
        pl::gxResetState();
        pl::gxInit(fifo, sizeof fifo);
        pl::gxSimRasterise(true);
        pl::GxEfb& e = pl::gxEfb();
        std::fill(e.color.begin(), e.color.end(), pl::GxColor{0, 0, 0, 255});
        std::fill(e.depth.begin(), e.depth.end(), 0xFFFFFFu);
    }
    void TearDown() override
    {
        pl::gxSimStallProcessor(false);
        pl::gxSimRasterise(false);
        pl::gxResetState();
    }
    // Screen-space drawing in pixels, y down; no depth test.
    static void screenSpace()
    {
        const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        float m[4][4];
        pl::gxOrthoMatrix(m, 0, 480, 0, 640, 0, 1);
        pl::gxSetProjection(m, pl::GX_ORTHOGRAPHIC);
        pl::gxLoadPosMtxImm(identity, pl::GX_PNMTX0);
        pl::gxSetCurrentMtx(pl::GX_PNMTX0);
        pl::gxSetCullMode(pl::GX_CULL_NONE);
        pl::gxSetZMode(false, pl::GX_ALWAYS, false);
        pl::gxSetBlendMode(pl::GX_BM_NONE, pl::GX_BL_ONE, pl::GX_BL_ZERO, pl::GX_LO_NOOP);
        pl::gxClearVtxDesc();
        pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_DIRECT);
        pl::gxSetVtxAttrFmt(0, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_F32, 0);
    }
    // A rectangle of one colour (the colour register through a passing stage).
    static void rectangle(float left, float top, float right, float bottom, pl::GxColor c)
    {
        screenSpace();
        pl::gxSetNumChans(1);
        pl::gxSetChanCtrl(pl::GX_COLOR0A0, false, pl::GX_SRC_REG, pl::GX_SRC_REG, 0, pl::GX_DF_NONE,
                          pl::GX_AF_NONE);
        pl::gxSetChanMatColor(pl::GX_COLOR0A0, c);
        pl::gxSetNumTexGens(0);
        pl::gxSetNumTevStages(1);
        pl::gxSetTevOrder(0, pl::GX_TEXCOORD_NULL, pl::GX_TEXMAP_NULL, pl::GX_COLOR0A0);
        pl::gxSetTevOp(0, pl::GX_PASSCLR);
        pl::gxBegin(pl::GX_QUADS, 0, 4);
        pl::gxPosition3f32(left, top, 0);
        pl::gxPosition3f32(right, top, 0);
        pl::gxPosition3f32(right, bottom, 0);
        pl::gxPosition3f32(left, bottom, 0);
        pl::gxEnd();
    }
    // A texture drawn once over a rectangle, point sampled, replacing.
    static void texturedRectangle(const pl::GxTexObj& texture, float left, float top, float right,
                                  float bottom)
    {
        screenSpace();
        pl::gxSetVtxDesc(pl::GX_VA_TEX0, pl::GX_DIRECT);
        pl::gxSetVtxAttrFmt(0, pl::GX_VA_TEX0, pl::GX_TEX_ST, pl::GX_F32, 0);
        pl::gxSetNumChans(0);
        pl::gxSetNumTexGens(1);
        pl::gxSetTexCoordGen(pl::GX_TEXCOORD0, pl::GX_TG_MTX2x4, pl::GX_TG_TEX0, pl::GX_IDENTITY);
        pl::gxSetNumTevStages(1);
        pl::gxSetTevOrder(0, pl::GX_TEXCOORD0, pl::GX_TEXMAP0, pl::GX_COLOR_NULL);
        pl::gxSetTevOp(0, pl::GX_REPLACE);
        pl::gxLoadTexObj(&texture, pl::GX_TEXMAP0);
        const float corners[4][4] = {
            {left, top, 0, 0}, {right, top, 1, 0}, {right, bottom, 1, 1}, {left, bottom, 0, 1}};
        pl::gxBegin(pl::GX_QUADS, 0, 4);
        for (const auto& v : corners)
        {
            pl::gxPosition3f32(v[0], v[1], 0);
            pl::gxTexCoord2f32(v[2], v[3]);
        }
        pl::gxEnd();
    }
};

// Four 4 x 4 squares drawn, copied at half size into an RGBA8 texture (each
// texel the mean of a 2 x 2 box), then drawn back elsewhere at 4 x 4 pixels:
// the four colours come back, one pixel each; a checkerboard's boxes average
// to grey.
TEST_F(ProcessorCopy, ACopyToTextureIsSampledBackAsTheFrameBufferHeldIt)
{
    rectangle(0, 0, 4, 4, C_RED);
    rectangle(4, 0, 8, 4, C_GREEN);
    rectangle(0, 4, 4, 8, C_BLUE);
    rectangle(4, 4, 8, 8, C_WHITE);
    // A checkerboard of black and white pixels at (16, 0).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if ((x + y) % 2 == 0)
                rectangle(16.0f + x, float(y), 17.0f + x, y + 1.0f, C_WHITE);

    alignas(32) std::uint8_t texels[64] = {};
    pl::gxSetTexCopySrc(0, 0, 8, 8);
    pl::gxSetTexCopyDst(4, 4, pl::GX_TF_RGBA8, true);
    pl::gxCopyTex(texels, false);
    alignas(32) std::uint8_t grey[64] = {};
    pl::gxSetTexCopySrc(16, 0, 4, 4);
    pl::gxSetTexCopyDst(2, 2, pl::GX_TF_RGBA8, true);
    pl::gxCopyTex(grey, false);

    pl::GxTexObj texture;
    pl::gxInitTexObj(&texture, texels, 4, 4, pl::GX_TF_RGBA8);
    pl::gxInitTexObjLOD(&texture, pl::GX_NEAR, pl::GX_NEAR, 0, 0, 0, false, false, pl::GX_ANISO_1);
    texturedRectangle(texture, 100, 50, 104, 54);

    kGoldenImage expected(4, 4);
    expected.fill(0, 0, 2, 2, 255, 0, 0);
    expected.fill(2, 0, 2, 2, 0, 255, 0);
    expected.fill(0, 2, 2, 2, 0, 0, 255);
    expected.fill(2, 2, 2, 2, 255, 255, 255);
    EXPECT_TRUE(kGoldenEquals("copy_tex_sampled", kGoldenFromEfb(pl::gxEfb(), 100, 50, 4, 4), expected));

    pl::GxTexObj greyTexture;
    pl::gxInitTexObj(&greyTexture, grey, 2, 2, pl::GX_TF_RGBA8);
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 2; ++x)
            EXPECT_EQ(pl::gxDecodeTexel(greyTexture, nullptr, 0, x, y), (pl::GxColor{128, 128, 128, 255}))
                << "(255 + 255 + 0 + 0 + 2) / 4 at " << x << "," << y;
}

// A texture the copy engine wrote and the program then changed by hand is
// drawn from the bytes as they are: the red the copy wrote is drawn red,
// and after the red bytes of its tile (the first 32 hold alpha and red,
// the next 32 green and blue) are made 0 and the green ones 255, green.
TEST_F(ProcessorCopy, ACopiedTextureChangedAfterwardsIsDrawnFromItsNewBytes)
{
    rectangle(0, 0, 4, 4, C_RED);
    alignas(32) std::uint8_t texels[64] = {};
    pl::gxSetTexCopySrc(0, 0, 4, 4);
    pl::gxSetTexCopyDst(4, 4, pl::GX_TF_RGBA8, false);
    pl::gxCopyTex(texels, false);
    pl::GxTexObj texture;
    pl::gxInitTexObj(&texture, texels, 4, 4, pl::GX_TF_RGBA8);
    pl::gxInitTexObjLOD(&texture, pl::GX_NEAR, pl::GX_NEAR, 0, 0, 0, false, false, pl::GX_ANISO_1);
    texturedRectangle(texture, 100, 50, 104, 54);
    kGoldenImage red(4, 4);
    red.fill(0, 0, 4, 4, 255, 0, 0);
    EXPECT_TRUE(kGoldenEquals("copy_tex_as_copied", kGoldenFromEfb(pl::gxEfb(), 100, 50, 4, 4), red));

    for (int i = 0; i < 16; ++i)
    {
        texels[2 * i + 1] = 0;    // red
        texels[32 + 2 * i] = 255; // green
    }
    texturedRectangle(texture, 200, 50, 204, 54);
    kGoldenImage green(4, 4);
    green.fill(0, 0, 4, 4, 0, 255, 0);
    EXPECT_TRUE(kGoldenEquals("copy_tex_changed", kGoldenFromEfb(pl::gxEfb(), 200, 50, 4, 4), green));
}

// A whole-width RGBA8 copy, shared among two workers and ending in half a
// row of tiles, made twice into the same texture (as a frame's glow is,
// each frame): each draw after a copy shows that copy's pixels, every one
// in its place, the first copy's decode never standing in for the second.
TEST_F(ProcessorCopy, ACopyMadeAgainIntoTheSameTextureIsDrawnAsTheLatest)
{
    constexpr std::uint32_t W = pl::GxEfb::WIDTH, H = 102;
    pl::gxRasterSetThreads(2);
    const auto pattern = [](std::uint32_t x, std::uint32_t y, std::uint32_t copy)
    {
        return pl::GxColor{static_cast<std::uint8_t>(x + 17 * copy), static_cast<std::uint8_t>(y * 2 + copy),
                           static_cast<std::uint8_t>(x * 7 + y * 3 + 90 * copy), 255};
    };
    std::vector<std::uint8_t> texels(pl::gxTiledSize(pl::GX_TF_RGBA8, W, H) + 32);
    std::uint8_t* const aligned =
        texels.data() + (32 - reinterpret_cast<std::uintptr_t>(texels.data()) % 32) % 32;
    pl::GxTexObj texture;
    pl::gxInitTexObj(&texture, aligned, W, H, pl::GX_TF_RGBA8);
    pl::gxInitTexObjLOD(&texture, pl::GX_NEAR, pl::GX_NEAR, 0, 0, 0, false, false, pl::GX_ANISO_1);
    const std::uint32_t drawnAt[2] = {200, 320};
    for (std::uint32_t copy = 0; copy < 2; ++copy)
    {
        pl::GxEfb& efb = pl::gxEfb();
        for (std::uint32_t y = 0; y < H; ++y)
            for (std::uint32_t x = 0; x < W; ++x)
                efb.color[y * W + x] = pattern(x, y, copy);
        pl::gxSetTexCopySrc(0, 0, W, H);
        pl::gxSetTexCopyDst(W, H, pl::GX_TF_RGBA8, false);
        pl::gxCopyTex(aligned, false);
        texturedRectangle(texture, 0, float(drawnAt[copy]), float(W), float(drawnAt[copy] + H));
    }
    const pl::GxEfb& efb = pl::gxEfb();
    for (std::uint32_t copy = 0; copy < 2; ++copy)
        for (std::uint32_t y = 0; y < H; ++y)
            for (std::uint32_t x = 0; x < W; ++x)
                ASSERT_EQ(efb.color[(drawnAt[copy] + y) * W + x], pattern(x, y, copy))
                    << "copy " << copy << " at " << x << "," << y;
    pl::gxRasterSetThreads(0);
}

// The processor held: a copy issued, then a rectangle drawn; when the
// processor runs again the copy still sees the frame buffer before the
// rectangle, and its clear comes before the rectangle too.
TEST_F(ProcessorCopy, ACopyHeldAtTheProcessorDoesNotSeeLaterDrawing)
{
    rectangle(0, 0, 16, 2, C_RED);
    pl::gxSetCopyClear({0, 0, 255, 255}, 0xFFFFFF);
    pl::gxSetDispCopySrc(0, 0, 16, 2);
    pl::gxSetDispCopyDst(16, 2);
    std::vector<std::uint8_t> xfb(2 * 32, 0);
    pl::gxSimStallProcessor(true);
    pl::gxCopyDisp(xfb.data(), true);
    rectangle(0, 0, 8, 1, C_GREEN);
    EXPECT_EQ(xfb[0], 0) << "not yet copied";
    pl::gxSimStallProcessor(false);
    EXPECT_EQ(xfb[0], YUV_RED.y);
    EXPECT_EQ(xfb[1], YUV_RED.cb);
    EXPECT_EQ(xfb[3], YUV_RED.cr);
    EXPECT_EQ(pl::gxEfb().color[0], C_GREEN) << "drawn after the clear";
    EXPECT_EQ(pl::gxEfb().color[8], C_BLUE) << "the clear";
}

// A primitive held in the FIFO and drawn later leaves its vertices' room
// for the next primitives, as one drawn at once does; the held one is
// drawn from its own vertices all the same.
TEST_F(ProcessorCopy, AHeldPrimitiveLeavesItsVertexRoomForTheNextOnes)
{
    ASSERT_EQ(pl::gxSimSpareVertexRoom(), 0u);
    pl::gxSimStallProcessor(true);
    rectangle(0, 0, 64, 64, C_GREEN);
    EXPECT_EQ(pl::gxSimSpareVertexRoom(), 0u) << "the primitive is still held";
    EXPECT_EQ(pl::gxEfb().color[10 * pl::GxEfb::WIDTH + 10], (pl::GxColor{0, 0, 0, 255}));
    pl::gxSimStallProcessor(false);
    EXPECT_EQ(pl::gxSimQueuedCommands(), 0u);
    EXPECT_GE(pl::gxSimSpareVertexRoom(), 4u);
    EXPECT_EQ(pl::gxEfb().color[10 * pl::GxEfb::WIDTH + 10], C_GREEN);
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
}

} // namespace
