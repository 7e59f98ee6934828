#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/Graphics/plGraphics_Raster.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/Matrix/plMatrix_Mtx.h"

namespace
{
using pl::GxColor;

const float IDENTITY[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
const GxColor RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255}, BLACK{0, 0, 0, 0};

struct Vtx
{
    float x, y, z;
    GxColor c;
};

// Screen-space drawing: an orthographic projection with eye coordinates in
// pixels (y down) and depth 0 at z 0 to the whole range at z -1, vertex
// colours passed through, nothing culled, depth test less-or-equal.
struct Raster : ::testing::Test
{
    void SetUp() override
    {
        pl::gxResetState();
        pl::gxRasterSetThreads(1);
        clear(BLACK, 0xFFFFFF);
        float m[4][4];
        pl::gxOrthoMatrix(m, 0, 480, 0, 640, 0, 1);
        pl::gxSetProjection(m, pl::GX_ORTHOGRAPHIC);
        pl::gxLoadPosMtxImm(IDENTITY, pl::GX_PNMTX0);
        pl::gxLoadNrmMtxImm(IDENTITY, pl::GX_PNMTX0);
        pl::gxSetCurrentMtx(pl::GX_PNMTX0);
        pl::gxClearVtxDesc();
        pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_DIRECT);
        pl::gxSetVtxDesc(pl::GX_VA_CLR0, pl::GX_DIRECT);
        pl::gxSetVtxAttrFmt(0, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_F32, 0);
        pl::gxSetVtxAttrFmt(0, pl::GX_VA_CLR0, pl::GX_CLR_RGBA, pl::GX_RGBA8, 0);
        pl::gxSetNumChans(1);
        pl::gxSetChanCtrl(pl::GX_COLOR0A0, false, pl::GX_SRC_REG, pl::GX_SRC_VTX, 0, pl::GX_DF_NONE,
                          pl::GX_AF_NONE);
        pl::gxSetNumTexGens(0);
        pl::gxSetNumTevStages(1);
        pl::gxSetTevOrder(0, pl::GX_TEXCOORD_NULL, pl::GX_TEXMAP_NULL, pl::GX_COLOR0A0);
        pl::gxSetTevOp(0, pl::GX_PASSCLR);
        pl::gxSetCullMode(pl::GX_CULL_NONE);
        pl::gxSetZMode(true, pl::GX_LEQUAL, true);
        pl::gxSetBlendMode(pl::GX_BM_NONE, pl::GX_BL_ONE, pl::GX_BL_ZERO, pl::GX_LO_NOOP);
    }
    void TearDown() override
    {
        pl::gxResetState();
        pl::gxRasterSetThreads(1);
    }

    static void clear(GxColor c, std::uint32_t z)
    {
        pl::GxEfb& e = pl::gxEfb();
        std::fill(e.color.begin(), e.color.end(), c);
        std::fill(e.depth.begin(), e.depth.end(), z);
    }
    // Rasterises what the sim backend recorded.
    static void render()
    {
        for (const pl::GxDraw& d : pl::gxGetDraws())
            pl::gxRasterDraw(d);
        pl::gxClearDraws();
    }
    static void draw(std::uint32_t primitive, std::initializer_list<Vtx> vertices)
    {
        pl::gxBegin(primitive, 0, static_cast<std::uint16_t>(vertices.size()));
        for (const Vtx& v : vertices)
        {
            pl::gxPosition3f32(v.x, v.y, v.z);
            pl::gxColor4u8(v.c.r, v.c.g, v.c.b, v.c.a);
        }
        pl::gxEnd();
        render();
    }
    static GxColor at(int x, int y) { return pl::gxEfb().color[static_cast<std::size_t>(y) * 640 + x]; }
    static std::uint32_t depthAt(int x, int y) { return pl::gxEfb().depth[static_cast<std::size_t>(y) * 640 + x]; }
    // FNV-1a over the red, green and blue of every pixel.
    static std::uint64_t hashRgb()
    {
        std::uint64_t h = 1469598103934665603ull;
        for (const GxColor& c : pl::gxEfb().color)
            for (std::uint8_t b : {c.r, c.g, c.b})
                h = (h ^ b) * 1099511628211ull;
        return h;
    }
    static std::uint32_t count(GxColor c)
    {
        std::uint32_t n = 0;
        for (const GxColor& p : pl::gxEfb().color)
            n += p == c;
        return n;
    }
};
} // namespace

TEST_F(Raster, AFlatTriangleCoversThePixelCentresInsideIt)
{
    // Right angle at (10, 10), legs of 40: the hypotenuse is x + y = 60.
    draw(pl::GX_TRIANGLES, {{10, 10, 0, RED}, {50, 10, 0, RED}, {10, 50, 0, RED}});
    EXPECT_EQ(at(10, 10), RED);
    EXPECT_EQ(at(29, 29), RED) << "centre (29.5, 29.5) is inside";
    EXPECT_EQ(at(30, 29), BLACK) << "centre on the hypotenuse, a right edge";
    EXPECT_EQ(at(9, 20), BLACK);
    EXPECT_EQ(at(20, 9), BLACK);
    // Row y has the centres x + 0.5 < 59.5 - y for x >= 10: 50 - y - 1 of them.
    std::uint32_t expected = 0;
    for (int y = 10; y < 50; ++y)
        expected += static_cast<std::uint32_t>(std::max(0, 49 - y));
    EXPECT_EQ(count(RED), expected);
    EXPECT_EQ(depthAt(20, 20), 0u) << "z 0 is the near end";
    EXPECT_EQ(hashRgb(), 2165621241004414163ull);
}

TEST_F(Raster, TrianglesSharingAnEdgeCoverEachPixelOnce)
{
    // Additive blending shows a pixel drawn twice; the diagonal passes
    // through pixel centres.
    pl::gxSetBlendMode(pl::GX_BM_BLEND, pl::GX_BL_ONE, pl::GX_BL_ONE, pl::GX_LO_NOOP);
    pl::gxSetZMode(false, pl::GX_ALWAYS, false);
    const GxColor grey{100, 100, 100, 100};
    draw(pl::GX_QUADS, {{10, 10, 0, grey}, {50, 10, 0, grey}, {50, 50, 0, grey}, {10, 50, 0, grey}});
    EXPECT_EQ(count(grey), 40u * 40u);
    // And a fan and a strip over the same square.
    clear(BLACK, 0xFFFFFF);
    draw(pl::GX_TRIANGLEFAN, {{30, 30, 0, grey}, {10, 10, 0, grey}, {50, 10, 0, grey}, {50, 50, 0, grey},
                              {10, 50, 0, grey}, {10, 10, 0, grey}});
    EXPECT_EQ(count(grey), 40u * 40u);
    clear(BLACK, 0xFFFFFF);
    draw(pl::GX_TRIANGLESTRIP, {{10, 10, 0, grey}, {50, 10, 0, grey}, {10, 50, 0, grey}, {50, 50, 0, grey}});
    EXPECT_EQ(count(grey), 40u * 40u);
}

TEST_F(Raster, GouraudColoursAreInterpolatedFromTheVertices)
{
    draw(pl::GX_TRIANGLES, {{0, 0, 0, RED}, {64, 0, 0, GREEN}, {0, 64, 0, BLUE}});
    // Pixel (15, 31): centre (15.5, 31.5), weights 1 - 47/64, 15.5/64, 31.5/64.
    EXPECT_EQ(at(15, 31), (GxColor{68, 62, 126, 255}));
    // Pixel (0, 0): weights 63/64, 0.5/64, 0.5/64.
    EXPECT_EQ(at(0, 0), (GxColor{251, 2, 2, 255}));
    EXPECT_EQ(hashRgb(), 13394392991904269539ull);
}
