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
