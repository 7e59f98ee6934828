#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/Video/plVideo_Sim.h"
#include "platform/Video/plVideo_Xfb.h"

namespace
{

// Studio-range BT.601 values of the primaries and the greys.
TEST(Xfb, ColoursConvertToStudioRangeYCbCr)
{
    const struct
    {
        std::uint8_t r, g, b;
        int y, cb, cr;
    } cases[] = {
        {0, 0, 0, 16, 128, 128},     {255, 255, 255, 235, 128, 128}, {255, 0, 0, 81, 90, 240},
        {0, 255, 0, 145, 54, 34},    {0, 0, 255, 41, 240, 110},      {128, 128, 128, 126, 128, 128},
        // Luma exactly 125.5 (16 + (65.481 * 22 + 128.553 * 206) / 255) rounds up.
        {22, 206, 0, 126, 65, 62},
    };
    for (const auto& c : cases)
    {
        const pl::ViYCbCr v = pl::viRgbToYCbCr(c.r, c.g, c.b);
        EXPECT_EQ(v.y, c.y) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(v.cb, c.cb) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(v.cr, c.cr) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        std::uint8_t r, g, b;
        pl::viYCbCrToRgb(v, r, g, b);
        EXPECT_LE(std::abs(r - c.r), 2);
        EXPECT_LE(std::abs(g - c.g), 2);
        EXPECT_LE(std::abs(b - c.b), 2);
    }
}

// A line is stored as each pixel's luma and each pair's mean colour
// differences, rounded half up, whatever its length: lines of the colours
// above (the luma of exactly 125.5 among them), every grey and a spread of
// others, with a byte after each pixel that is not read.
TEST(Xfb, ALineStoresEachPixelsLumaAndEachPairsMeanColourDifferences)
{
    std::vector<std::uint8_t> rgba;
    const auto add = [&rgba](int r, int g, int b)
    {
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                 static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(r * 7 + 3)});
    };
    for (const int c : {0, 255})
        add(c, c, c);
    add(255, 0, 0), add(0, 255, 0), add(0, 0, 255), add(22, 206, 0), add(0, 206, 22), add(255, 255, 0);
    for (int v = 0; v < 256; ++v)
        add(v, v, v);
    std::uint32_t seed = 12345;
    for (int i = 0; i < 2000; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        add(seed >> 24, seed >> 16 & 255, seed >> 8 & 255);
    }
    const std::uint32_t pixels = static_cast<std::uint32_t>(rgba.size() / 4);
    for (const std::uint32_t width : {pixels - 1, pixels - 2, 1u, 2u, 3u, 5u, 6u, 7u})
    {
        std::vector<std::uint8_t> out((width + 1) / 2 * 4, 0xEE);
        pl::viRgbaLineToXfb(rgba.data(), width, out.data());
        for (std::uint32_t x = 0; x < width; x += 2)
        {
            const std::uint8_t* p = rgba.data() + 4 * x;
            const pl::ViYCbCr a = pl::viRgbToYCbCr(p[0], p[1], p[2]);
            const pl::ViYCbCr b = pl::viRgbToYCbCr(p[4], p[5], p[6]);
            const std::uint8_t* o = out.data() + 2 * x;
            ASSERT_EQ(o[0], a.y) << width << " " << x;
            ASSERT_EQ(o[1], (a.cb + b.cb + 1) / 2) << width << " " << x;
            ASSERT_EQ(o[2], b.y) << width << " " << x;
            ASSERT_EQ(o[3], (a.cr + b.cr + 1) / 2) << width << " " << x;
        }
    }
}

TEST(Xfb, AFilledBufferReadsBackAsItsColour)
{
    std::vector<std::uint8_t> xfb(pl::VI_XFB_SIZE);
    pl::viFillXfb(xfb.data(), 40, 160, 220);
    EXPECT_EQ(xfb[0], xfb[2]) << "both pixels of a pair";
    std::vector<std::uint8_t> rgba(pl::VI_XFB_WIDTH * pl::VI_XFB_HEIGHT * 4);
    pl::viXfbToRgba(xfb.data(), rgba.data());
    for (std::size_t at : {std::size_t(0), rgba.size() / 2 + 4, rgba.size() - 4})
    {
        EXPECT_LE(std::abs(rgba[at] - 40), 2);
        EXPECT_LE(std::abs(rgba[at + 1] - 160), 2);
        EXPECT_LE(std::abs(rgba[at + 2] - 220), 2);
        EXPECT_EQ(rgba[at + 3], 255);
    }
}

// The frame the engine presents: the frame buffer cleared to red (by a copy
// of no size) is copied out, and the television shows it from the retrace
// after the flush.
TEST(Xfb, ACopiedFrameIsShownAfterFlushAndRetrace)
{
    pl::viReset();
    pl::gxResetState();
    std::vector<std::uint8_t> xfb(pl::VI_XFB_SIZE, 0);
    pl::gxSetCopyClear({255, 0, 0, 255}, 0x00FFFFFF);
    pl::gxSetDispCopyDst(0, 0);
    pl::gxCopyDisp(nullptr, true);
    pl::gxSetDispCopyDst(640, 480);
    pl::gxCopyDisp(xfb.data(), true);
    EXPECT_EQ(xfb[0], 81);
    EXPECT_EQ(xfb[1], 90);
    EXPECT_EQ(xfb[3], 240);

    pl::viSetNextFrameBuffer(xfb.data());
    pl::viWaitForRetrace();
    EXPECT_EQ(pl::viGetShownFrameBuffer(), nullptr) << "not flushed";
    pl::viFlush();
    EXPECT_EQ(pl::viGetShownFrameBuffer(), nullptr) << "flushed, but the field has not changed";
    pl::viWaitForRetrace();
    EXPECT_EQ(pl::viGetShownFrameBuffer(), xfb.data());
    pl::viReset();
    pl::gxResetState();
}

} // namespace
