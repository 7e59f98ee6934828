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

TEST_F(Raster, EachDepthFunctionComparesWithTheStoredDepth)
{
    // A red square at z -0.5, then a green one nearer, as near or farther
    // under each function; update on, then off.
    enum Relation
    {
        NEARER,
        SAME,
        FARTHER
    };
    struct tCase
    {
        pl::GxCompare function;
        bool passes[3];
    };
    const tCase cases[] = {
        {pl::GX_NEVER, {false, false, false}},  {pl::GX_LESS, {true, false, false}},
        {pl::GX_EQUAL, {false, true, false}},   {pl::GX_LEQUAL, {true, true, false}},
        {pl::GX_GREATER, {false, false, true}}, {pl::GX_NEQUAL, {true, false, true}},
        {pl::GX_GEQUAL, {false, true, true}},   {pl::GX_ALWAYS, {true, true, true}},
    };
    const float z[3] = {-0.25f, -0.5f, -0.75f};
    auto square = [](float depth, GxColor c)
    { draw(pl::GX_QUADS, {{10, 10, depth, c}, {30, 10, depth, c}, {30, 30, depth, c}, {10, 30, depth, c}}); };
    for (const tCase& c : cases)
        for (int r = NEARER; r <= FARTHER; ++r)
            for (bool update : {true, false})
            {
                SCOPED_TRACE(testing::Message() << "function " << c.function << " relation " << r << " update "
                                                << update);
                clear(BLACK, 0xFFFFFF);
                pl::gxSetZMode(true, pl::GX_ALWAYS, true);
                square(-0.5f, RED);
                const std::uint32_t first = depthAt(20, 20);
                pl::gxSetZMode(true, c.function, update);
                square(z[r], GREEN);
                EXPECT_EQ(at(20, 20), c.passes[r] ? GREEN : RED);
                const bool moved = c.passes[r] && update && r != SAME;
                EXPECT_EQ(depthAt(20, 20) != first, moved);
            }
    // The depths themselves: z -0.25 is a quarter of the range.
    clear(BLACK, 0xFFFFFF);
    pl::gxSetZMode(true, pl::GX_ALWAYS, true);
    square(-0.25f, RED);
    EXPECT_EQ(depthAt(20, 20), 4194304u); // 16777215 / 4 rounded
    // With the compare off, everything is drawn and no depth written.
    pl::gxSetZMode(false, pl::GX_NEVER, true);
    square(-0.75f, GREEN);
    EXPECT_EQ(at(20, 20), GREEN);
    EXPECT_EQ(depthAt(20, 20), 4194304u);
}

TEST_F(Raster, CullingDropsFrontOrBackFacingTrianglesOnly)
{
    // Clockwise on the screen is front-facing.
    struct tCase
    {
        pl::GxCullMode mode;
        bool front, back;
    };
    const tCase cases[] = {{pl::GX_CULL_NONE, true, true},
                           {pl::GX_CULL_FRONT, false, true},
                           {pl::GX_CULL_BACK, true, false},
                           {pl::GX_CULL_ALL, false, false}};
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mode);
        clear(BLACK, 0xFFFFFF);
        pl::gxSetCullMode(c.mode);
        draw(pl::GX_TRIANGLES, {{10, 10, 0, RED}, {50, 10, 0, RED}, {10, 50, 0, RED}});
        draw(pl::GX_TRIANGLES, {{110, 10, 0, GREEN}, {110, 50, 0, GREEN}, {150, 10, 0, GREEN}});
        // Lines and points are never culled.
        draw(pl::GX_POINTS, {{200.5f, 200.5f, 0, BLUE}});
        EXPECT_EQ(at(15, 15) == RED, c.front);
        EXPECT_EQ(at(115, 15) == GREEN, c.back);
        EXPECT_EQ(at(200, 200), BLUE);
    }
}

TEST_F(Raster, BlendingCombinesTheSourceWithTheFrameBuffer)
{
    const GxColor dst{200, 100, 50, 128}, src{100, 200, 30, 64};
    struct tCase
    {
        const char* what;
        pl::GxBlendMode mode;
        std::uint32_t source, destination, op;
        bool colourUpdate, alphaUpdate;
        GxColor expected;
    };
    const tCase cases[] = {
        {"none", pl::GX_BM_NONE, 1, 0, 5, true, true, src},
        {"source alpha", pl::GX_BM_BLEND, pl::GX_BL_SRCALPHA, pl::GX_BL_INVSRCALPHA, 5, true, true,
         {175, 125, 45, 112}},
        {"add, saturated", pl::GX_BM_BLEND, pl::GX_BL_ONE, pl::GX_BL_ONE, 5, true, true, {255, 255, 80, 192}},
        {"source times destination colour", pl::GX_BM_BLEND, pl::GX_BL_SRCCLR, pl::GX_BL_ZERO, 5, true, true,
         {78, 78, 6, 32}},
        {"destination times inverse source colour", pl::GX_BM_BLEND, pl::GX_BL_ZERO, pl::GX_BL_INVSRCCLR, 5, true,
         true, {122, 22, 44, 96}},
        {"destination alpha", pl::GX_BM_BLEND, pl::GX_BL_ONE, pl::GX_BL_DSTALPHA, 5, true, true,
         {200, 250, 55, 128}},
        {"subtract", pl::GX_BM_SUBTRACT, 1, 1, 5, true, true, {100, 0, 20, 64}},
        {"xor", pl::GX_BM_LOGIC, 1, 0, 6, true, true, {172, 172, 44, 192}},
        {"copy", pl::GX_BM_LOGIC, 1, 0, pl::GX_LO_COPY, true, true, src},
        {"clear", pl::GX_BM_LOGIC, 1, 0, pl::GX_LO_CLEAR, true, true, {0, 0, 0, 0}},
        {"inverted copy", pl::GX_BM_LOGIC, 1, 0, 12, true, true, {155, 55, 225, 191}},
        {"no-op", pl::GX_BM_LOGIC, 1, 0, pl::GX_LO_NOOP, true, true, dst},
        {"colour masked", pl::GX_BM_NONE, 1, 0, 5, false, true, {200, 100, 50, 64}},
        {"alpha masked", pl::GX_BM_NONE, 1, 0, 5, true, false, {100, 200, 30, 128}},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        clear(dst, 0xFFFFFF);
        pl::gxSetBlendMode(c.mode, static_cast<pl::GxBlendFactor>(c.source),
                           static_cast<pl::GxBlendFactor>(c.destination), static_cast<pl::GxLogicOp>(c.op));
        pl::gxSetColorUpdate(c.colourUpdate);
        pl::gxSetAlphaUpdate(c.alphaUpdate);
        draw(pl::GX_POINTS, {{5.5f, 5.5f, 0, src}});
        EXPECT_EQ(at(5, 5), c.expected);
        EXPECT_EQ(at(6, 5), dst);
    }
}

TEST_F(Raster, ClippingKeepsWhatLiesBetweenTheNearAndFarPlanes)
{
    // z runs from 0.5 at the top (in front of the near plane) to -1.5 at
    // the bottom (beyond the far one): rows 50 to 149 are left.
    draw(pl::GX_QUADS, {{10, 0, 0.5f, RED}, {30, 0, 0.5f, RED}, {30, 200, -1.5f, RED}, {10, 200, -1.5f, RED}});
    EXPECT_EQ(at(20, 49), BLACK);
    EXPECT_EQ(at(20, 50), RED);
    EXPECT_EQ(at(20, 149), RED);
    EXPECT_EQ(at(20, 150), BLACK);
    EXPECT_EQ(count(RED), 20u * 100u);
    // Row 100's centre has z -0.505.
    EXPECT_NEAR(static_cast<double>(depthAt(20, 100)), 0.505 * 16777215.0, 2.0);

    // A triangle reaching far beyond the screen still covers all of it.
    clear(BLACK, 0xFFFFFF);
    draw(pl::GX_TRIANGLES, {{-1e5f, -1e5f, 0, GREEN}, {3e5f, -1e5f, 0, GREEN}, {-1e5f, 3e5f, 0, GREEN}});
    EXPECT_EQ(count(GREEN), 640u * 480u);
}

TEST_F(Raster, PerspectiveInterpolationDividesByW)
{
    float m[4][4];
    pl::mtxFrustum(m, 1, -1, -1, 1, 1, 10);
    pl::gxSetProjection(m, pl::GX_PERSPECTIVE);
    // On the screen: (0, 120) and (0, 360) at w 1, (640, 120) at w 3.
    draw(pl::GX_TRIANGLES, {{-1, 0.5f, -1, BLACK}, {3, 1.5f, -3, RED}, {-1, -0.5f, -1, BLACK}});
    // Pixel (319, 180): screen weight 319.5 / 640 of the far vertex, whose
    // red counts 1/3 as much: 85 l / (1 - 2 l / 3) = 63.6 (127 if linear).
    EXPECT_EQ(at(319, 180).r, 64);
    EXPECT_EQ(hashRgb(), 16404119781130555599ull);
}

TEST_F(Raster, TheScissorBoxAndItsOffsetLimitWhatIsWritten)
{
    pl::gxSetScissor(20, 30, 10, 5);
    draw(pl::GX_QUADS, {{0, 0, 0, RED}, {640, 0, 0, RED}, {640, 480, 0, RED}, {0, 480, 0, RED}});
    EXPECT_EQ(count(RED), 50u);
    EXPECT_EQ(at(20, 30), RED);
    EXPECT_EQ(at(29, 34), RED);
    EXPECT_EQ(at(30, 34), BLACK);
    EXPECT_EQ(at(19, 30), BLACK);
    // The offset moves screen pixels up and left in the frame buffer.
    clear(BLACK, 0xFFFFFF);
    pl::gxSetScissorBoxOffset(16, 8);
    draw(pl::GX_QUADS, {{0, 0, 0, RED}, {640, 0, 0, RED}, {640, 480, 0, RED}, {0, 480, 0, RED}});
    EXPECT_EQ(count(RED), 50u);
    EXPECT_EQ(at(4, 22), RED);
    EXPECT_EQ(at(13, 26), RED);
    EXPECT_EQ(at(20, 30), BLACK);
}

TEST_F(Raster, LinesAreWidenedAcrossTheirMajorAxisAndPointsAreOnePixel)
{
    // A horizontal line one pixel wide, through the centres of row 20.
    draw(pl::GX_LINES, {{10, 20.5f, 0, RED}, {30, 20.5f, 0, RED}});
    EXPECT_EQ(count(RED), 20u);
    EXPECT_EQ(at(10, 20), RED);
    EXPECT_EQ(at(29, 20), RED);
    // Two pixels wide (12 sixths): rows 19 and 20 of a vertical strip.
    clear(BLACK, 0xFFFFFF);
    pl::gxSetLineWidth(12, 0);
    draw(pl::GX_LINESTRIP, {{50, 10, 0, GREEN}, {50, 30, 0, GREEN}, {80, 31, 0, GREEN}});
    EXPECT_EQ(at(49, 15), GREEN);
    EXPECT_EQ(at(50, 15), GREEN);
    EXPECT_EQ(at(48, 15), BLACK);
    EXPECT_EQ(at(51, 15), BLACK);
    // The second segment is x-major, widened up and down: at x 65.5 it
    // spans y 29.52 to 31.52.
    EXPECT_EQ(at(65, 29), BLACK);
    EXPECT_EQ(at(65, 30), GREEN);
    EXPECT_EQ(at(65, 31), GREEN);
    EXPECT_EQ(at(65, 32), BLACK);
    // Points cover the pixel their position falls in.
    clear(BLACK, 0xFFFFFF);
    draw(pl::GX_POINTS, {{5.5f, 7.5f, 0, BLUE}, {100.2f, 7.9f, 0, RED}});
    EXPECT_EQ(count(BLUE), 1u);
    EXPECT_EQ(at(5, 7), BLUE);
    EXPECT_EQ(count(RED), 1u);
    EXPECT_EQ(at(100, 7), RED);
}
