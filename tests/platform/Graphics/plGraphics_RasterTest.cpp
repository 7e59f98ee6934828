#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "platform/Graphics/plGraphics_Backend.h"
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

    // The frame buffers are cleared, counted and hashed whole, hundreds of
    // times in a test: through a span over their storage, whose plain
    // pointers the checked build of the standard library leaves alone (its
    // iterator bookkeeping on 340,000 pixels a pass would cost more than
    // the drawing under test, whose own accesses stay checked).
    template <class T>
    static std::span<const T> whole(const std::vector<T>& v)
    {
        return {v.data(), v.size()};
    }
    static void clear(GxColor c, std::uint32_t z)
    {
        pl::GxEfb& e = pl::gxEfb();
        std::fill(e.color.data(), e.color.data() + e.color.size(), c);
        std::fill(e.depth.data(), e.depth.data() + e.depth.size(), z);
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
    static std::uint32_t depthAt(int x, int y)
    {
        return pl::gxEfb().depth[static_cast<std::size_t>(y) * 640 + x];
    }
    // FNV-1a over the red, green and blue of every pixel.
    static std::uint64_t hashRgb()
    {
        std::uint64_t h = 1469598103934665603ull;
        for (const GxColor& c : whole(pl::gxEfb().color))
            for (std::uint8_t b : {c.r, c.g, c.b})
                h = (h ^ b) * 1099511628211ull;
        return h;
    }
    static std::uint32_t count(GxColor c)
    {
        std::uint32_t n = 0;
        for (const GxColor& p : whole(pl::gxEfb().color))
            n += p == c;
        return n;
    }
};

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
    draw(pl::GX_TRIANGLEFAN, {{30, 30, 0, grey},
                              {10, 10, 0, grey},
                              {50, 10, 0, grey},
                              {50, 50, 0, grey},
                              {10, 50, 0, grey},
                              {10, 10, 0, grey}});
    EXPECT_EQ(count(grey), 40u * 40u);
    clear(BLACK, 0xFFFFFF);
    draw(pl::GX_TRIANGLESTRIP, {{10, 10, 0, grey}, {50, 10, 0, grey}, {10, 50, 0, grey}, {50, 50, 0, grey}});
    EXPECT_EQ(count(grey), 40u * 40u);
    // Rectangles on pixel centres, 3 x 30 and 30 x 3 (the top and left
    // sides' centres in, the others' out), split along a diagonal that
    // meets a centre every tenth row or column.
    for (const auto& [right, bottom] : {std::pair{13.5f, 40.5f}, std::pair{40.5f, 13.5f}})
    {
        clear(BLACK, 0xFFFFFF);
        draw(pl::GX_QUADS, {{10.5f, 10.5f, 0, grey}, {right, 10.5f, 0, grey}, {right, bottom, 0, grey},
                            {10.5f, bottom, 0, grey}});
        EXPECT_EQ(count(grey), 90u) << right << " x " << bottom;
    }
}

TEST_F(Raster, EveryPixelCentreInsideATriangleIsCoveredAndNoneOutside)
{
    // Corners on sixteenths off the pixel grid: thin steep and long shallow
    // edges crossing many rows and row blocks, either winding, and corners
    // beyond the frame buffer's edges. A centre exactly on an edge is left
    // to the shared-edge rule and not looked at here.
    struct Corner
    {
        double x, y;
    };
    const Corner cases[][3] = {
        {{100.0625, 20.5625}, {103.9375, 200.1875}, {101.5, 210.8125}},
        {{20.25, 300.4375}, {600.8125, 310.0625}, {30.125, 305.9375}},
        {{400.3125, 33.6875}, {520.0625, 97.4375}, {350.9375, 180.1875}},
        {{-50.5625, -20.3125}, {90.1875, 40.8125}, {-10.0625, 150.4375}},
        {{600.4375, 400.5625}, {700.3125, 470.0625}, {560.8125, 520.9375}},
    };
    for (const auto& corners : cases)
    {
        clear(BLACK, 0xFFFFFF);
        std::vector<Vtx> v;
        for (const Corner& k : corners)
            v.push_back({static_cast<float>(k.x), static_cast<float>(k.y), 0, RED});
        draw(pl::GX_TRIANGLES, {v[0], v[1], v[2]});
        // Twice each side of the edge through a and b at the centre (x + 1/2,
        // y + 1/2), in 256ths of a pixel: exact.
        const auto side = [](const Corner& a, const Corner& b, int x, int y)
        {
            const auto q = [](double d) { return static_cast<std::int64_t>(std::lround(d * 16)); };
            const std::int64_t px = 16 * x + 8, py = 16 * y + 8;
            return (q(b.x) - q(a.x)) * (py - q(a.y)) - (q(b.y) - q(a.y)) * (px - q(a.x));
        };
        std::uint32_t wrong = 0, inside = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
            {
                const std::int64_t s0 = side(corners[0], corners[1], x, y), s1 = side(corners[1], corners[2], x, y),
                                   s2 = side(corners[2], corners[0], x, y);
                if (s0 == 0 || s1 == 0 || s2 == 0)
                    continue;
                const bool in = (s0 > 0) == (s1 > 0) && (s1 > 0) == (s2 > 0);
                inside += in;
                if ((at(x, y) == RED) != in && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << ", " << y << (in ? " not covered" : " covered");
            }
        EXPECT_EQ(wrong, 0u) << "triangle from " << corners[0].x << ", " << corners[0].y;
        EXPECT_GT(inside, 100u);
    }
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
    auto square = [](float depth, GxColor c) {
        draw(pl::GX_QUADS, {{10, 10, depth, c}, {30, 10, depth, c}, {30, 30, depth, c}, {10, 30, depth, c}});
    };
    for (const tCase& c : cases)
        for (int r = NEARER; r <= FARTHER; ++r)
            for (bool update : {true, false})
            {
                SCOPED_TRACE(testing::Message()
                             << "function " << c.function << " relation " << r << " update " << update);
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
    const pl::GxBlendMode NONE = pl::GX_BM_NONE, BLEND = pl::GX_BM_BLEND, SUBTRACT = pl::GX_BM_SUBTRACT,
                          LOGIC = pl::GX_BM_LOGIC;
    const std::uint32_t ONE = pl::GX_BL_ONE, ZERO = pl::GX_BL_ZERO, NOOP = pl::GX_LO_NOOP,
                        SRCALPHA = pl::GX_BL_SRCALPHA, INVSRCALPHA = pl::GX_BL_INVSRCALPHA;
    const tCase cases[] = {
        {"none", NONE, ONE, ZERO, NOOP, true, true, src},
        {"source alpha", BLEND, SRCALPHA, INVSRCALPHA, NOOP, true, true, {175, 125, 45, 112}},
        {"add, saturated", BLEND, ONE, ONE, NOOP, true, true, {255, 255, 80, 192}},
        // As a source factor, 2 is the destination's colour.
        {"source times destination colour", BLEND, pl::GX_BL_SRCCLR, ZERO, NOOP, true, true, {78, 78, 6, 32}},
        {"inverse source colour", BLEND, ZERO, pl::GX_BL_INVSRCCLR, NOOP, true, true, {122, 22, 44, 96}},
        {"destination alpha", BLEND, ONE, pl::GX_BL_DSTALPHA, NOOP, true, true, {200, 250, 55, 128}},
        {"subtract", SUBTRACT, ONE, ONE, NOOP, true, true, {100, 0, 20, 64}},
        {"xor", LOGIC, ONE, ZERO, 6, true, true, {172, 172, 44, 192}},
        {"copy", LOGIC, ONE, ZERO, pl::GX_LO_COPY, true, true, src},
        {"clear", LOGIC, ONE, ZERO, pl::GX_LO_CLEAR, true, true, {0, 0, 0, 0}},
        {"inverted copy", LOGIC, ONE, ZERO, 12, true, true, {155, 55, 225, 191}},
        {"no-op", LOGIC, ONE, ZERO, NOOP, true, true, dst},
        {"colour masked", NONE, ONE, ZERO, NOOP, false, true, {200, 100, 50, 64}},
        {"alpha masked", NONE, ONE, ZERO, NOOP, true, false, {100, 200, 30, 128}},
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
    draw(pl::GX_QUADS,
         {{10, 0, 0.5f, RED}, {30, 0, 0.5f, RED}, {30, 200, -1.5f, RED}, {10, 200, -1.5f, RED}});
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
    EXPECT_EQ(hashRgb(), 3502841024484272034ull);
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

// One lit point at eye (100.5, 100.5, -0.5) (pixel (100, 100)) with a
// normal; light 0 sits at (100.5, 103.5, 3.5), so the direction to it is
// (0, 0.6, 0.8) and its distance 5.
struct Lit : Raster
{
    void SetUp() override
    {
        Raster::SetUp();
        pl::gxClearVtxDesc();
        pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_DIRECT);
        pl::gxSetVtxDesc(pl::GX_VA_NRM, pl::GX_DIRECT);
        pl::gxSetVtxDesc(pl::GX_VA_CLR0, pl::GX_DIRECT);
        pl::gxSetVtxAttrFmt(0, pl::GX_VA_NRM, pl::GX_NRM_XYZ, pl::GX_F32, 0);
        pl::gxSetChanMatColor(pl::GX_COLOR0A0, {200, 100, 50, 255});
        pl::gxSetChanAmbColor(pl::GX_COLOR0A0, {40, 40, 40, 40});
        pl::gxSetChanCtrl(pl::GX_ALPHA0, false, pl::GX_SRC_REG, pl::GX_SRC_REG, 0, pl::GX_DF_NONE,
                          pl::GX_AF_NONE);
    }
    static void light(std::uint32_t n, const float direction[3], const float attenuation[6])
    {
        pl::GxLightObj l;
        pl::gxInitLightColor(&l, {255, 255, 255, 255});
        pl::gxInitLightPos(&l, 100.5f, 103.5f, 3.5f);
        pl::gxInitLightDir(&l, direction[0], direction[1], direction[2]);
        pl::gxInitLightAttn(&l, attenuation[0], attenuation[1], attenuation[2], attenuation[3],
                            attenuation[4], attenuation[5]);
        pl::gxLoadLightObjImm(&l, pl::GX_LIGHT0 << n);
    }
    static void point(float nz, GxColor c)
    {
        pl::gxBegin(pl::GX_POINTS, 0, 1);
        pl::gxPosition3f32(100.5f, 100.5f, -0.5f);
        pl::gxNormal3f32(0, 0, nz);
        pl::gxColor4u8(c.r, c.g, c.b, c.a);
        pl::gxEnd();
        render();
    }
};

TEST_F(Lit, ColourChannelsAddTheLightsToTheAmbientAndScaleTheMaterial)
{
    const float down[3] = {0, -0.6f, -0.8f}, across[3] = {1, 0, 0};
    const float plain[6] = {1, 0, 0, 1, 0, 0}, distance[6] = {1, 0, 0, 1, 0.1f, 0},
                angle[6] = {0, 1, 0, 1, 0, 0};
    struct tCase
    {
        const char* what;
        bool lighting;
        std::uint32_t ambient, material, lights, diffuse, attenuation;
        const float* direction;
        const float* attn;
        float nz;
        GxColor expected;
    };
    const GxColor vertex{128, 64, 255, 255};
    const std::uint32_t REG = pl::GX_SRC_REG, VTX = pl::GX_SRC_VTX, CLAMP = pl::GX_DF_CLAMP,
                        SIGN = pl::GX_DF_SIGN, NONE = pl::GX_AF_NONE, SPOT = pl::GX_AF_SPOT;
    const tCase cases[] = {
        // 40/255 + 0.8 of the material.
        {"clamped diffuse", true, REG, REG, 1, CLAMP, NONE, down, plain, 1, {191, 96, 48, 255}},
        // The spot's axis points at the vertex; distance 5 divides by 1.5.
        {"spot with distance", true, REG, REG, 1, CLAMP, SPOT, down, distance, 1, {138, 69, 35, 255}},
        // The cosine itself as the angle factor: on the axis it is 1, and
        // the vertex is lit as by a plain light.
        {"spot on its axis", true, REG, REG, 1, CLAMP, SPOT, down, angle, 1, {191, 96, 48, 255}},
        // An axis at right angles: the cosine 0 gives nothing.
        {"spot cosine", true, REG, REG, 1, CLAMP, SPOT, across, angle, 1, {31, 16, 8, 255}},
        // Facing away: -0.8 takes the ambient below zero.
        {"signed diffuse", true, REG, REG, 1, SIGN, NONE, down, plain, -1, {0, 0, 0, 255}},
        {"clamped diffuse facing away", true, REG, REG, 1, CLAMP, NONE, down, plain, -1, {31, 16, 8, 255}},
        // Two lights saturate.
        {"two lights", true, REG, REG, 3, CLAMP, NONE, down, plain, 1, {200, 100, 50, 255}},
        // Ambient and material from the vertex, no lights: its square.
        {"vertex ambient and material", true, VTX, VTX, 0, CLAMP, NONE, down, plain, 1, {64, 16, 255, 255}},
        {"unlit register", false, REG, REG, 1, CLAMP, NONE, down, plain, 1, {200, 100, 50, 255}},
        {"unlit vertex", false, REG, VTX, 1, CLAMP, NONE, down, plain, 1, vertex},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        clear(BLACK, 0xFFFFFF);
        light(0, c.direction, c.attn);
        light(1, c.direction, c.attn);
        pl::gxSetChanCtrl(pl::GX_COLOR0, c.lighting, c.ambient, c.material, c.lights, c.diffuse,
                          c.attenuation);
        point(c.nz, vertex);
        EXPECT_EQ(at(100, 100), c.expected);
    }
}

// With no light, a lit channel shows its ambient colour times a white
// material: every byte of every component comes back as itself.
TEST_F(Lit, EveryAmbientByteAloneGivesItselfOverAWhiteMaterial)
{
    pl::gxSetChanMatColor(pl::GX_COLOR0A0, {255, 255, 255, 255});
    pl::gxSetChanCtrl(pl::GX_COLOR0, true, pl::GX_SRC_VTX, pl::GX_SRC_REG, 0, pl::GX_DF_CLAMP, pl::GX_AF_NONE);
    pl::gxBegin(pl::GX_POINTS, 0, 256);
    for (int b = 0; b < 256; ++b)
    {
        pl::gxPosition3f32(static_cast<float>(b) + 0.5f, 300.5f, -0.5f);
        pl::gxNormal3f32(0, 0, 1);
        pl::gxColor4u8(static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(255 - b), static_cast<std::uint8_t>(b),
                       255);
    }
    pl::gxEnd();
    render();
    for (int b = 0; b < 256; ++b)
    {
        const GxColor c = at(b, 300);
        EXPECT_EQ((std::vector<int>{c.r, c.g, c.b}), (std::vector<int>{b, 255 - b, b})) << b;
    }
}

// The lights a channel adds up do not depend on the slots they were loaded
// into (the renderer hands slots out in whatever order draws come): three
// lights whose sum falls on a half step of the material, in every order.
TEST_F(Lit, TheSumOfTheLightsDoesNotDependOnTheirSlots)
{
    struct tLight
    {
        float constant;
        std::uint8_t grey;
    };
    const tLight lights[3] = {{0.9f, 173}, {2.9f, 135}, {3.1f, 89}};
    pl::gxSetChanMatColor(pl::GX_COLOR0A0, {191, 191, 191, 255});
    pl::gxSetChanAmbColor(pl::GX_COLOR0A0, {31, 31, 31, 255});
    pl::gxSetChanCtrl(pl::GX_COLOR0, true, pl::GX_SRC_REG, pl::GX_SRC_REG, 7, pl::GX_DF_CLAMP,
                      pl::GX_AF_SPOT);
    int order[3] = {0, 1, 2};
    std::vector<GxColor> seen;
    do
    {
        for (std::uint32_t slot = 0; slot < 3; ++slot)
        {
            const tLight& l = lights[order[slot]];
            pl::GxLightObj object;
            pl::gxInitLightColor(&object, {l.grey, l.grey, l.grey, 255});
            pl::gxInitLightPos(&object, 100.5f, 103.5f, 3.5f);
            pl::gxInitLightDir(&object, 0, -0.6f, -0.8f);
            pl::gxInitLightAttn(&object, 1, 0, 0, l.constant, 0, 0);
            pl::gxLoadLightObjImm(&object, pl::GX_LIGHT0 << slot);
        }
        clear(BLACK, 0xFFFFFF);
        point(1, {0, 0, 0, 255});
        seen.push_back(at(100, 100));
    } while (std::next_permutation(order, order + 3));
    for (const GxColor& c : seen)
        EXPECT_EQ(c, seen.front());
}

// A vertex that repeats within a draw is lit once and shared; vertices that
// differ in anything the lighting reads are not: of two points on one pixel
// in one draw, the second shows its own lit colour, the one it shows drawn
// alone. And a channel's colour and alpha lit with different attenuation
// or diffuse functions each get their own light amounts.
TEST_F(Lit, OnlyVerticesAlikeInEveryByteShareTheirLighting)
{
    const float down[3] = {0, -0.6f, -0.8f}, spot[6] = {0, 1, 0, 1, 0.1f, 0};
    light(0, down, spot);
    pl::gxSetChanCtrl(pl::GX_COLOR0, true, pl::GX_SRC_REG, pl::GX_SRC_VTX, 1, pl::GX_DF_CLAMP, pl::GX_AF_SPOT);
    struct tPoint
    {
        float z, nx, nz;
        GxColor c;
    };
    const auto drawPoints = [](std::initializer_list<tPoint> points)
    {
        pl::gxBegin(pl::GX_POINTS, 0, static_cast<std::uint16_t>(points.size()));
        for (const tPoint& p : points)
        {
            pl::gxPosition3f32(100.5f, 100.5f, p.z);
            pl::gxNormal3f32(p.nx, 0, p.nz);
            pl::gxColor4u8(p.c.r, p.c.g, p.c.b, p.c.a);
        }
        pl::gxEnd();
        render();
        return at(100, 100);
    };
    const tPoint first = {-0.5f, 0, 1, {250, 120, 60, 255}};
    const struct
    {
        const char* what;
        tPoint second;
    } cases[] = {
        {"the same point", first},
        {"its normal turned", {-0.5f, 0.6f, 0.8f, first.c}},
        {"another vertex colour", {-0.5f, 0, 1, {90, 200, 30, 255}}},
        {"a little nearer", {-0.25f, 0, 1, first.c}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        clear(BLACK, 0xFFFFFF);
        const GxColor alone = drawPoints({c.second});
        clear(BLACK, 0xFFFFFF);
        EXPECT_EQ(drawPoints({first, c.second, first, c.second}), alone);
    }
    // Colour by the spot, alpha by a plain light: each as when the other is
    // not lit.
    pl::gxSetChanMatColor(pl::GX_COLOR0A0, {200, 100, 50, 180});
    pl::gxSetChanCtrl(pl::GX_COLOR0, true, pl::GX_SRC_REG, pl::GX_SRC_REG, 1, pl::GX_DF_CLAMP, pl::GX_AF_SPOT);
    clear(BLACK, 0xFFFFFF);
    const GxColor colourAlone = drawPoints({first});
    pl::gxSetChanCtrl(pl::GX_COLOR0, false, pl::GX_SRC_REG, pl::GX_SRC_REG, 0, pl::GX_DF_NONE, pl::GX_AF_NONE);
    pl::gxSetChanCtrl(pl::GX_ALPHA0, true, pl::GX_SRC_REG, pl::GX_SRC_REG, 1, pl::GX_DF_SIGN, pl::GX_AF_NONE);
    clear(BLACK, 0xFFFFFF);
    const GxColor alphaAlone = drawPoints({first});
    pl::gxSetChanCtrl(pl::GX_COLOR0, true, pl::GX_SRC_REG, pl::GX_SRC_REG, 1, pl::GX_DF_CLAMP, pl::GX_AF_SPOT);
    clear(BLACK, 0xFFFFFF);
    const GxColor both = drawPoints({first});
    EXPECT_NE(colourAlone.a, alphaAlone.a);
    EXPECT_EQ(both, (GxColor{colourAlone.r, colourAlone.g, colourAlone.b, alphaAlone.a}));
}

TEST_F(Raster, VerticesChooseTheirPositionMatrix)
{
    float moved[3][4] = {{1, 0, 0, 100}, {0, 1, 0, 50}, {0, 0, 1, 0}};
    pl::gxLoadPosMtxImm(moved, pl::GX_PNMTX3);
    pl::gxClearVtxDesc();
    pl::gxSetVtxDesc(pl::GX_VA_PNMTXIDX, pl::GX_DIRECT);
    pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_DIRECT);
    pl::gxSetVtxDesc(pl::GX_VA_CLR0, pl::GX_DIRECT);
    pl::gxBegin(pl::GX_POINTS, 0, 2);
    pl::gxMatrixIndex1x8(pl::GX_PNMTX3);
    pl::gxPosition3f32(10.5f, 10.5f, 0);
    pl::gxColor4u8(255, 0, 0, 255);
    pl::gxMatrixIndex1x8(pl::GX_PNMTX0);
    pl::gxPosition3f32(10.5f, 10.5f, 0);
    pl::gxColor4u8(0, 255, 0, 255);
    pl::gxEnd();
    render();
    EXPECT_EQ(at(110, 60), RED);
    EXPECT_EQ(at(10, 10), GREEN);
    // Without an index, the current matrix.
    pl::gxSetCurrentMtx(pl::GX_PNMTX3);
    pl::gxSetVtxDesc(pl::GX_VA_PNMTXIDX, pl::GX_NONE);
    draw(pl::GX_POINTS, {{20.5f, 20.5f, 0, BLUE}});
    EXPECT_EQ(at(120, 70), BLUE);
}

TEST_F(Raster, IndexedArraysAndDisplayListsDrawLikeDirectVertices)
{
    // The Gouraud triangle again: positions as host floats, colours as host
    // words with red in the high byte, through 8- and 16-bit indices.
    const float positions[3][3] = {{0, 0, 0}, {64, 0, 0}, {0, 64, 0}};
    const std::uint32_t colours[3] = {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu};
    const std::uint64_t gouraud = 13394392991904269539ull;
    auto indexedTriangle = []
    {
        pl::gxBegin(pl::GX_TRIANGLES, 0, 3);
        for (std::uint8_t i = 0; i < 3; ++i)
        {
            pl::gxPosition1x8(i);
            pl::gxColor1x16(i);
        }
        pl::gxEnd();
    };
    pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_INDEX8);
    pl::gxSetVtxDesc(pl::GX_VA_CLR0, pl::GX_INDEX16);
    pl::gxSetArray(pl::GX_VA_POS, positions, 12);
    pl::gxSetArray(pl::GX_VA_CLR0, colours, 4);
    indexedTriangle();
    render();
    EXPECT_EQ(at(15, 31), (GxColor{68, 62, 126, 255}));
    EXPECT_EQ(hashRgb(), gouraud);

    // The same into a display list, called.
    clear(BLACK, 0xFFFFFF);
    alignas(32) static std::uint8_t list[64];
    pl::gxBeginDisplayList(list, sizeof list);
    indexedTriangle();
    const std::uint32_t bytes = pl::gxEndDisplayList();
    render();
    EXPECT_EQ(count(BLACK), 640u * 528u);
    pl::gxCallDisplayList(list, bytes);
    render();
    EXPECT_EQ(hashRgb(), gouraud);

    // 16-bit positions with 4 fraction bits and RGB565 colours.
    clear(BLACK, 0xFFFFFF);
    const std::int16_t fixed[3][3] = {{0, 0, 0}, {64 * 16, 0, 0}, {0, 64 * 16, 0}};
    const std::uint16_t packed[3] = {0xF800, 0x07E0, 0x001F};
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_S16, 4);
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_CLR0, pl::GX_CLR_RGB, pl::GX_RGB565, 0);
    pl::gxSetArray(pl::GX_VA_POS, fixed, 6);
    pl::gxSetArray(pl::GX_VA_CLR0, packed, 2);
    indexedTriangle();
    render();
    EXPECT_EQ(hashRgb(), gouraud);
}

// Draws the processor is held from are kept, each with its own vertices
// and state, and drawn in order once it runs; a second frame of them,
// made while the first frame's records are free again, draws its own.
TEST_F(Raster, DrawsHeldByTheProcessorAreDrawnInOrderWithTheirOwnVerticesAndState)
{
    pl::gxSimRasterise(true);
    // Each frame: its draws (a colour, an x offset and a primitive: a
    // triangle or a two-triangle quad), each later one over the one before
    // at equal depth, the second frame's draws with different vertex
    // counts and blending.
    struct HeldFrame
    {
        bool blend;
        std::uint32_t primitives[3];
    };
    const HeldFrame frames[] = {{false, {pl::GX_TRIANGLES, pl::GX_QUADS, pl::GX_TRIANGLES}},
                            {true, {pl::GX_QUADS, pl::GX_TRIANGLES, pl::GX_QUADS}}};
    const GxColor colours[3] = {RED, GREEN, BLUE};
    for (const HeldFrame& f : frames)
    {
        clear(BLACK, 0xFFFFFF);
        pl::gxSimStallProcessor(true);
        for (int i = 0; i < 3; ++i)
        {
            // Additive over black, then over what is drawn: red + green
            // where the first two overlap, and so on.
            if (f.blend)
                pl::gxSetBlendMode(pl::GX_BM_BLEND, pl::GX_BL_ONE, pl::GX_BL_ONE, pl::GX_LO_NOOP);
            else
                pl::gxSetBlendMode(pl::GX_BM_NONE, pl::GX_BL_ONE, pl::GX_BL_ZERO, pl::GX_LO_NOOP);
            const float x = 20.0f * static_cast<float>(i);
            const GxColor c = colours[i];
            if (f.primitives[i] == pl::GX_QUADS)
            {
                pl::gxBegin(pl::GX_QUADS, 0, 4);
                const float corners[4][2] = {{0, 0}, {60, 0}, {60, 60}, {0, 60}};
                for (const auto& p : corners)
                {
                    pl::gxPosition3f32(x + p[0], p[1], 0);
                    pl::gxColor4u8(c.r, c.g, c.b, c.a);
                }
            }
            else
            {
                // Right angle at (x, 0), legs of 120: covers (x + 1, 50).
                pl::gxBegin(pl::GX_TRIANGLES, 0, 3);
                const float corners[3][2] = {{0, 0}, {120, 0}, {0, 120}};
                for (const auto& p : corners)
                {
                    pl::gxPosition3f32(x + p[0], p[1], 0);
                    pl::gxColor4u8(c.r, c.g, c.b, c.a);
                }
            }
            pl::gxEnd();
        }
        EXPECT_EQ(count(BLACK), 640u * 528u) << "nothing is drawn while the processor is held";
        pl::gxSimStallProcessor(false);
        // Columns 10, 30 and 50 at row 50 lie under the first draw, the
        // first two and all three.
        if (f.blend)
        {
            EXPECT_EQ(at(10, 50), RED);
            EXPECT_EQ(at(30, 50), (GxColor{255, 255, 0, 255}));
            EXPECT_EQ(at(50, 50), (GxColor{255, 255, 255, 255}));
        }
        else
        {
            EXPECT_EQ(at(10, 50), RED);
            EXPECT_EQ(at(30, 50), GREEN);
            EXPECT_EQ(at(50, 50), BLUE);
        }
        EXPECT_EQ(at(200, 50), BLACK) << "beyond every draw";
    }
    pl::gxSimRasterise(false);
    pl::gxClearDraws();
}

// Held draws are transformed while the processor is held (by the workers
// when there are some), and each is drawn with its own vertices and state
// in its turn, whatever the number of threads: six overlapping meshes, each
// placed by its own position matrix, with a draw of more distinct vertices
// than are transformed ahead among them; a frame held and then aborted
// before them draws nothing and leaves nothing behind.
TEST_F(Raster, HeldDrawsTransformedAheadAreDrawnInOrderWithTheirOwnState)
{
    // A 60 x 60 mesh of 4 x 4 cells, two triangles each, its corners named
    // again for every triangle around them.
    auto mesh = [](GxColor c)
    {
        pl::gxBegin(pl::GX_TRIANGLES, 0, 4 * 4 * 6);
        for (int cy = 0; cy < 4; ++cy)
            for (int cx = 0; cx < 4; ++cx)
            {
                const int corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
                for (const auto& k : corners)
                {
                    pl::gxPosition3f32(15.0f * static_cast<float>(cx + k[0]), 15.0f * static_cast<float>(cy + k[1]),
                                       0);
                    pl::gxColor4u8(c.r, c.g, c.b, c.a);
                }
            }
        pl::gxEnd();
    };
    // 17000 points, each its own vertex, in a band of 170 x 100 pixels.
    auto points = [](GxColor c)
    {
        pl::gxBegin(pl::GX_POINTS, 0, 17000);
        for (int k = 0; k < 17000; ++k)
        {
            pl::gxPosition3f32(static_cast<float>(300 + k % 170) + 0.5f, static_cast<float>(100 + k / 170) + 0.5f,
                               0);
            pl::gxColor4u8(c.r, c.g, c.b, c.a);
        }
        pl::gxEnd();
    };
    auto colour = [](int frame, int i)
    {
        return GxColor{static_cast<std::uint8_t>(40 * i + 10), static_cast<std::uint8_t>(50 * frame + 20),
                       static_cast<std::uint8_t>(200 - 30 * i), 255};
    };
    // Draw i covers x from 30 i to 30 i + 60, over the one before.
    auto frame = [&](int f)
    {
        for (int i = 0; i < 6; ++i)
        {
            float m[3][4] = {{1, 0, 0, 30.0f * static_cast<float>(i)}, {0, 1, 0, 0}, {0, 0, 1, 0}};
            pl::gxLoadPosMtxImm(m, pl::GX_PNMTX0);
            mesh(colour(f, i));
            if (i == 2)
            {
                pl::gxLoadPosMtxImm(IDENTITY, pl::GX_PNMTX0);
                points(colour(f, 7));
            }
        }
    };
    auto scene = [&]
    {
        clear(BLACK, 0xFFFFFF);
        pl::gxSimRasterise(true);
        pl::gxSimStallProcessor(true);
        frame(0);
        pl::gxAbortFrame();
        pl::gxSimStallProcessor(false);
        EXPECT_EQ(count(BLACK), 640u * 528u) << "an aborted frame draws nothing";
        for (int f = 1; f <= 2; ++f)
        {
            clear(BLACK, 0xFFFFFF);
            pl::gxSimStallProcessor(true);
            frame(f);
            EXPECT_EQ(count(BLACK), 640u * 528u) << "nothing is drawn while the processor is held";
            pl::gxSimStallProcessor(false);
            SCOPED_TRACE(f);
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(at(30 * i + 15, 30), colour(f, i)) << i;
            EXPECT_EQ(at(195, 30), colour(f, 5));
            EXPECT_EQ(at(240, 30), BLACK);
            EXPECT_EQ(at(300, 100), colour(f, 7));
            EXPECT_EQ(at(469, 199), colour(f, 7));
            EXPECT_EQ(at(300, 200), BLACK);
        }
        pl::gxSimRasterise(false);
        pl::gxClearDraws();
        return pl::gxEfb();
    };
    const pl::GxEfb one = scene();
    for (std::uint32_t threads : {2u, 3u})
    {
        SCOPED_TRACE(threads);
        pl::gxRasterSetThreads(threads);
        const pl::GxEfb many = scene();
        EXPECT_TRUE(many.color == one.color);
        EXPECT_TRUE(many.depth == one.depth);
    }
}

// A draw the processor takes at once is drawn from the caller's record,
// which keeps its vertices (the next primitive reuses their room); a draw
// it is held from is taken and drawn later.
TEST_F(Raster, ADrawTheProcessorTakesAtOnceLeavesTheCallerItsVertices)
{
    auto triangle = [](GxColor c)
    {
        pl::GxDraw d;
        d.primitive = pl::GX_TRIANGLES;
        d.state = pl::gxWritableState();
        const float corners[3][2] = {{0, 0}, {40, 0}, {0, 40}};
        for (const auto& p : corners)
        {
            pl::GxVertex v = pl::gxNewVertex(d.state);
            v.position[0] = p[0];
            v.position[1] = p[1];
            v.color[0] = c;
            d.vertices.push_back(v);
        }
        return d;
    };
    pl::GxDraw now = triangle(RED);
    pl::gxQueueRasterDraw(std::move(now));
    EXPECT_EQ(at(5, 5), RED);
    EXPECT_EQ(now.vertices.size(), 3u);

    pl::gxSimStallProcessor(true);
    pl::GxDraw held = triangle(GREEN);
    pl::gxQueueRasterDraw(std::move(held));
    held = triangle(BLUE); // the caller's record, reused
    EXPECT_EQ(at(5, 5), RED);
    pl::gxSimStallProcessor(false);
    EXPECT_EQ(at(5, 5), GREEN);
}

// A fetched datum fills its vector from the vertex's start: components
// scaled by the format's fraction (normals by their type's), from the values
// sent or from an array element, and the components it does not have zero
// whatever the vertex held before.
TEST(VertexFetch, EachDatumFillsItsVectorScaledAndZeroBeyondItsComponents)
{
    // An array of three signed 16-bit normals (a normal, binormal, tangent)
    // at index 1 of a stride of 18 bytes.
    const std::int16_t nbt[18] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 16384, -8192, 4096, 0, 16384, 0, 0, 0, -16384};
    const float xy[4] = {0, 0, 2.5f, -4.0f}; // index 1: (2.5, -4)
    struct Case
    {
        const char* name;
        std::uint32_t attr, count, type, fraction;
        const void* array; // non-null: values[0] is an index into it
        std::uint8_t stride;
        std::uint32_t part;
        std::vector<double> values;
        float expected[9]; // position; normal, binormal, tangent; or s t
    };
    const Case cases[] = {
        {"position x y, floats", pl::GX_VA_POS, pl::GX_POS_XY, pl::GX_F32, 0, nullptr, 0, 0, {1.5, -2}, {1.5f, -2, 0}},
        {"position x y z, fraction 2", pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_S16, 2, nullptr, 0, 0, {4, 8, -12},
         {1, 2, -3}},
        {"position x y from an array", pl::GX_VA_POS, pl::GX_POS_XY, pl::GX_F32, 0, xy, 8, 0, {1}, {2.5f, -4, 0}},
        {"s alone, fraction 1", pl::GX_VA_TEX0 + 2, pl::GX_TEX_S, pl::GX_S16, 1, nullptr, 0, 0, {-2}, {-1, 0}},
        {"s t, fraction 3", pl::GX_VA_TEX0 + 2, pl::GX_TEX_ST, pl::GX_U8, 3, nullptr, 0, 0, {4, 12}, {0.5f, 1.5f}},
        {"a normal of bytes", pl::GX_VA_NRM, pl::GX_NRM_XYZ, pl::GX_S8, 0, nullptr, 0, 0, {64, -32, 16},
         {1, -0.5f, 0.25f}},
        {"three vectors from one index", pl::GX_VA_NBT, pl::GX_NRM_NBT, pl::GX_S16, 0, nbt, 18, 0, {1},
         {1, -0.5f, 0.25f, 0, 1, 0, 0, 0, -1}},
        {"the binormal of its own index", pl::GX_VA_NBT, pl::GX_NRM_NBT3, pl::GX_S16, 0, nbt, 18, 1, {1},
         {0, 0, 0, 0, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        pl::GxState state;
        state.vtxFormat[0][c.attr] = {c.count, c.type, static_cast<std::uint8_t>(c.fraction)};
        state.arrays[c.attr] = c.array;
        state.arrayStrides[c.attr] = c.stride;
        pl::GxVertex v;
        // What the vertex held before: every vector at 7, but the normals
        // of the own-index case, which each datum of it fills in turn.
        for (float* f : {v.position, v.normal, v.binormal, v.tangent})
            std::fill(f, f + 3, c.count == pl::GX_NRM_NBT3 ? 0.0f : 7.0f);
        std::fill(&v.texCoord[0][0], &v.texCoord[0][0] + 2 * pl::GX_TEXCOORDS, 7.0f);
        pl::gxFetchDatum(v, state, 0, c.attr, c.part, c.array != nullptr, c.values.data(),
                         static_cast<std::uint32_t>(c.values.size()), c.array ? pl::GX_INDEX16 : c.type);
        std::vector<float> got;
        if (c.attr == pl::GX_VA_POS)
            got.assign(v.position, v.position + 3);
        else if (c.attr == pl::GX_VA_NRM)
            got.assign(v.normal, v.normal + 3);
        else if (c.attr == pl::GX_VA_NBT)
        {
            for (const float* f : {v.normal, v.binormal, v.tangent})
                got.insert(got.end(), f, f + 3);
        }
        else
            got.assign(v.texCoord[2], v.texCoord[2] + 2);
        EXPECT_EQ(got, std::vector<float>(c.expected, c.expected + got.size()));
    }
}

TEST_F(Raster, AnyNumberOfThreadsDrawsTheSameBytes)
{
    // Overlapping triangles with blending and a depth test: the order of
    // the draws shows in every pixel they share.
    auto scene = []
    {
        pl::gxSimRasterise(true);
        pl::gxSetBlendMode(pl::GX_BM_BLEND, pl::GX_BL_SRCALPHA, pl::GX_BL_INVSRCALPHA, pl::GX_LO_NOOP);
        std::uint32_t seed = 12345;
        auto next = [&](std::uint32_t range)
        {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>((seed >> 8) % range);
        };
        // Many small ones first: enough for the workers to draw some in the
        // background while the rest are still being made.
        for (int i = 0; i < 600; ++i)
        {
            const GxColor c{static_cast<std::uint8_t>(next(256)), static_cast<std::uint8_t>(next(256)),
                            static_cast<std::uint8_t>(next(256)), static_cast<std::uint8_t>(next(256))};
            const float x = next(640), y = next(480), z = -next(100) / 100.0f;
            pl::gxBegin(pl::GX_TRIANGLES, 0, 3);
            for (int k = 0; k < 3; ++k)
            {
                pl::gxPosition3f32(x + next(24), y + next(24), z);
                pl::gxColor4u8(c.r, c.g, c.b, c.a);
            }
            pl::gxEnd();
        }
        for (int i = 0; i < 150; ++i)
        {
            const GxColor c{static_cast<std::uint8_t>(next(256)), static_cast<std::uint8_t>(next(256)),
                            static_cast<std::uint8_t>(next(256)), static_cast<std::uint8_t>(next(256))};
            const float z = -next(100) / 100.0f;
            pl::gxBegin(pl::GX_TRIANGLES, 0, 3);
            for (int k = 0; k < 3; ++k)
            {
                pl::gxPosition3f32(next(800) - 80.0f, next(640) - 80.0f, z);
                pl::gxColor4u8(c.r, c.g, c.b, c.a);
            }
            pl::gxEnd();
        }
        pl::gxSimRasterise(false);
        pl::gxClearDraws();
        return pl::gxEfb();
    };
    const pl::GxEfb one = scene();
    for (std::uint32_t threads : {2u, 3u, 8u})
    {
        SCOPED_TRACE(threads);
        clear(BLACK, 0xFFFFFF);
        pl::gxRasterSetThreads(threads);
        const pl::GxEfb many = scene();
        EXPECT_TRUE(many.color == one.color);
        EXPECT_TRUE(many.depth == one.depth);
    }
    EXPECT_LT(count(BLACK), 640u * 528u / 2);
}

// An 8 x 4 intensity texture (one tile) whose texel (x, y) is 16 x + 64 y,
// sampled nearest and replacing the colour, so a pixel shows which texel
// its coordinates reach.
struct Textured : Raster
{
    alignas(32) std::uint8_t texels[32];

    void SetUp() override
    {
        Raster::SetUp();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                texels[y * 8 + x] = static_cast<std::uint8_t>(16 * x + 64 * y);
        pl::GxTexObj t;
        pl::gxInitTexObj(&t, texels, 8, 4, pl::GX_TF_I8, pl::GX_CLAMP, pl::GX_CLAMP, false);
        pl::gxInitTexObjLOD(&t, pl::GX_NEAR, pl::GX_NEAR, 0, 0, 0, false, false, pl::GX_ANISO_1);
        pl::gxLoadTexObj(&t, pl::GX_TEXMAP0);
        pl::gxSetNumTexGens(1);
        pl::gxSetTevOrder(0, pl::GX_TEXCOORD0, pl::GX_TEXMAP0, pl::GX_COLOR0A0);
        pl::gxSetTevOp(0, pl::GX_REPLACE);
    }
    static std::uint8_t texel(int x, int y) { return static_cast<std::uint8_t>(16 * x + 64 * y); }
    // With `fragments`, a second stage that compares (and never adds) passes
    // the first one's colour on and keeps the draw on the path that hands
    // fragments to the pixel stage; without, the first stage alone.
    static void onFragments(bool fragments)
    {
        pl::gxSetNumTevStages(fragments ? 2 : 1);
        pl::gxSetTevOrder(1, pl::GX_TEXCOORD_NULL, pl::GX_TEXMAP_NULL, pl::GX_COLOR_NULL);
        pl::gxSetTevColorIn(1, pl::GX_CC_ZERO, pl::GX_CC_ZERO, pl::GX_CC_ZERO, pl::GX_CC_CPREV);
        pl::gxSetTevAlphaIn(1, pl::GX_CA_ZERO, pl::GX_CA_ZERO, pl::GX_CA_ZERO, pl::GX_CA_APREV);
        pl::gxSetTevColorOp(1, pl::GX_TEV_COMP_R8_GT, pl::GX_TB_ZERO, pl::GX_CS_SCALE_1, true, pl::GX_TEVPREV);
        pl::gxSetTevAlphaOp(1, pl::GX_TEV_COMP_A8_GT, pl::GX_TB_ZERO, pl::GX_CS_SCALE_1, true, pl::GX_TEVPREV);
    }
};

TEST_F(Textured, TextureCoordinatesComeFromMatricesOverTheirSources)
{
    // s = x / 80, t = y / 40 of the position: texel (x / 10, y / 10).
    const float fromPosition[3][4] = {{1 / 80.0f, 0, 0, 0}, {0, 1 / 40.0f, 0, 0}, {0, 0, 0, 1}};
    pl::gxLoadTexMtxImm(fromPosition, pl::GX_TEXMTX0, pl::GX_MTX3x4);
    pl::gxSetTexCoordGen(pl::GX_TEXCOORD0, pl::GX_TG_MTX2x4, pl::GX_TG_POS, pl::GX_TEXMTX0);
    auto quad = [] {
        draw(pl::GX_QUADS, {{0, 0, 0, RED}, {80, 0, 0, RED}, {80, 40, 0, RED}, {0, 40, 0, RED}});
    };
    quad();
    EXPECT_EQ(at(35, 25).r, texel(3, 2));
    EXPECT_EQ(at(75, 5).r, texel(7, 0));
    // A post-transform matrix moving s on by one texel.
    const float shift[3][4] = {{1, 0, 0, 1 / 8.0f}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    pl::gxLoadTexMtxImm(shift, pl::GX_PTTEXMTX0, pl::GX_MTX3x4);
    pl::gxSetTexCoordGen2(pl::GX_TEXCOORD0, pl::GX_TG_MTX2x4, pl::GX_TG_POS, pl::GX_TEXMTX0, false,
                          pl::GX_PTTEXMTX0);
    quad();
    EXPECT_EQ(at(35, 25).r, texel(4, 2));
    // A 3 x 4 matrix with q 2 halves both coordinates.
    const float halved[3][4] = {{1 / 80.0f, 0, 0, 0}, {0, 1 / 40.0f, 0, 0}, {0, 0, 0, 2}};
    pl::gxLoadTexMtxImm(halved, pl::GX_TEXMTX0 + 3, pl::GX_MTX3x4);
    pl::gxSetTexCoordGen(pl::GX_TEXCOORD0, pl::GX_TG_MTX3x4, pl::GX_TG_POS, pl::GX_TEXMTX0 + 3);
    quad();
    EXPECT_EQ(at(35, 25).r, texel(1, 1));
    // The vertex's own texture coordinates through the identity, and a
    // vertex choosing its texture matrix.
    pl::gxSetTexCoordGen(pl::GX_TEXCOORD0, pl::GX_TG_MTX2x4, pl::GX_TG_TEX0, pl::GX_IDENTITY);
    pl::gxSetVtxDesc(pl::GX_VA_TEX0MTXIDX, pl::GX_DIRECT);
    pl::gxSetVtxDesc(pl::GX_VA_TEX0, pl::GX_DIRECT);
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_TEX0, pl::GX_TEX_ST, pl::GX_F32, 0);
    const float doubled[3][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 0}};
    pl::gxLoadTexMtxImm(doubled, pl::GX_TEXMTX0 + 6, pl::GX_MTX2x4);
    for (std::uint8_t matrix : {std::uint8_t(pl::GX_IDENTITY), std::uint8_t(pl::GX_TEXMTX0 + 6)})
    {
        pl::gxBegin(pl::GX_POINTS, 0, 1);
        pl::gxMatrixIndex1x8(matrix);
        pl::gxPosition3f32(200.5f, 200.5f, 0);
        pl::gxColor4u8(0, 0, 0, 255);
        pl::gxTexCoord2f32(0.2f, 0.3f); // texel (1.6, 1.2)
        pl::gxEnd();
        render();
        EXPECT_EQ(at(200, 200).r, matrix == pl::GX_IDENTITY ? texel(1, 1) : texel(3, 2));
    }
}

TEST_F(Textured, SpansTheRasteriserShadesItselfMatchTheFragmentPath)
{
    // A second stage that compares (and never adds) passes the first one's
    // colour on and keeps the draw on the path that hands fragments to the
    // pixel stage: the two give the same bytes for each stage, filter, wrap
    // and blend, with t changing along the rows (the matrix's slant) or not
    // (the first edge is level),
    // the latter also without a depth test, as the full-screen passes draw;
    // and the same fogged (the spans' own fog at each pixel's depth, with or
    // without the depth test). Fog beyond everything drawn lerps each colour
    // to the fog colour by 0, which leaves it as it is.
    const float slanted[3][4] = {{1 / 37.0f, 0.01f, 0, 0.3f}, {0.004f, 1 / 23.0f, 0, -0.2f}, {0, 0, 0, 1}};
    const float upright[3][4] = {{1 / 37.0f, 0, 0, 0.3f}, {0, 1 / 23.0f, 0, -0.2f}, {0, 0, 0, 1}};
    pl::gxLoadTexMtxImm(slanted, pl::GX_TEXMTX0, pl::GX_MTX3x4);
    pl::gxLoadTexMtxImm(upright, pl::GX_TEXMTX0 + 3, pl::GX_MTX3x4);
    const pl::GxTevMode ops[] = {pl::GX_REPLACE, pl::GX_MODULATE, pl::GX_BLEND, pl::GX_DECAL, pl::GX_PASSCLR};
    const struct
    {
        std::uint32_t matrix;
        bool depthTest;
    } draws[] = {{pl::GX_TEXMTX0, true}, {pl::GX_TEXMTX0 + 3, true}, {pl::GX_TEXMTX0 + 3, false}};
    for (const auto& [matrix, depthTest] : draws)
        for (std::uint32_t filter : {pl::GX_NEAR, pl::GX_LINEAR})
            for (std::uint32_t wrap : {pl::GX_REPEAT, pl::GX_CLAMP, pl::GX_MIRROR})
                for (pl::GxTevMode op : ops)
                    for (bool add : {false, true})
                    {
                        SCOPED_TRACE(testing::Message()
                                     << "matrix " << matrix << " depth test " << depthTest << " filter "
                                     << filter << " wrap " << wrap << " op " << op << " add " << add);
                        pl::gxSetZMode(depthTest, pl::GX_LEQUAL, depthTest);
                        pl::GxTexObj t;
                        pl::gxInitTexObj(&t, texels, 8, 4, pl::GX_TF_I8, wrap, wrap, false);
                        pl::gxInitTexObjLOD(&t, filter, filter, 0, 0, 0, false, false, pl::GX_ANISO_1);
                        pl::gxLoadTexObj(&t, pl::GX_TEXMAP0);
                        pl::gxSetTexCoordGen(pl::GX_TEXCOORD0, pl::GX_TG_MTX2x4, pl::GX_TG_POS, matrix);
                        pl::gxSetTevOp(0, op);
                        pl::gxSetBlendMode(add ? pl::GX_BM_BLEND : pl::GX_BM_NONE, pl::GX_BL_ONE,
                                           add ? pl::GX_BL_ONE : pl::GX_BL_ZERO, pl::GX_LO_NOOP);
                        auto scene = [](std::uint32_t fog, bool fragments)
                        {
                            clear({40, 50, 60, 70}, 0xFFFFFF);
                            // Beyond everything, or over the depths drawn.
                            if (fog == pl::GX_FOG_ORTHO_LIN)
                                pl::gxSetFog(fog, 10, 20, 0, 1, {255, 0, 0, 255});
                            else
                                pl::gxSetFog(fog, 0.1f, 0.9f, 0.05f, 1.0f, {20, 200, 120, 255});
                            onFragments(fragments);
                            draw(pl::GX_TRIANGLES, {{3, 5, -0.2f, {200, 100, 50, 255}},
                                                    {300, 5, -0.7f, {20, 240, 90, 128}},
                                                    {60, 260, -0.4f, {90, 30, 250, 60}}});
                            // The picture as words, copied and compared
                            // whole, not pixel by pixel: it is drawn 360
                            // times here.
                            const std::vector<GxColor>& color = pl::gxEfb().color;
                            std::vector<std::uint32_t> words(color.size());
                            std::memcpy(words.data(), color.data(), words.size() * sizeof(std::uint32_t));
                            return words;
                        };
                        const std::vector<std::uint32_t> direct = scene(pl::GX_FOG_NONE, false);
                        EXPECT_TRUE(direct == scene(pl::GX_FOG_NONE, true));
                        EXPECT_TRUE(direct == scene(pl::GX_FOG_ORTHO_LIN, false));
                        const std::vector<std::uint32_t> fogged = scene(pl::GX_FOG_PERSP_EXP, false);
                        EXPECT_TRUE(fogged == scene(pl::GX_FOG_PERSP_EXP, true));
                        EXPECT_FALSE(fogged == direct);
                        const std::uint32_t cleared = std::bit_cast<std::uint32_t>(GxColor{40, 50, 60, 70});
                        EXPECT_TRUE(std::any_of(direct.begin(), direct.end(),
                                                [&](std::uint32_t c) { return c != cleared; }));
                    }
}

// For a depth function, with or without the depth update, before or after
// the pixel stage, the spans leave the same colours and depths as the
// fragment path, with the texture and stage set. Two triangles cross each
// other and the cleared depth (so the function passes some pixels of a row
// and fails others), then the first is drawn again over its own depths
// (where EQUAL passes), the first time with a less-or-equal test that
// updates depth; a small one's rows are shorter than four pixels, so that
// four pixels of a run lie on two rows.
void expectDepthTestedAsFragments(std::uint32_t function, bool update, bool early)
{
    SCOPED_TRACE(testing::Message() << "function " << function << " update " << update << " early " << early);
    pl::gxSetZCompLoc(early);
    const auto scene = [&](bool fragments)
    {
        Raster::clear({40, 50, 60, 70}, 0x800000);
        Textured::onFragments(fragments);
        const auto first = []
        {
            Raster::draw(pl::GX_TRIANGLES, {{3, 5, -0.2f, {200, 100, 50, 255}},
                                            {150, 15, -0.8f, {20, 240, 90, 128}},
                                            {30, 130, -0.6f, {90, 30, 250, 60}}});
        };
        pl::gxSetZMode(true, pl::GX_LEQUAL, true);
        first();
        pl::gxSetZMode(true, static_cast<pl::GxCompare>(function), update);
        Raster::draw(pl::GX_TRIANGLES, {{125, 0, -0.7f, {10, 220, 40, 255}},
                                        {10, 60, -0.3f, {250, 20, 90, 200}},
                                        {100, 120, -0.5f, {60, 130, 10, 90}}});
        first();
        Raster::draw(pl::GX_TRIANGLES, {{200, 150, -0.4f, RED}, {203.5f, 151, -0.6f, GREEN}, {201, 156, -0.5f, BLUE}});
        // Colours as words, then depths, copied and compared whole, not
        // pixel by pixel: the pictures are drawn hundreds of times.
        const pl::GxEfb& efb = pl::gxEfb();
        std::vector<std::uint32_t> words(2 * efb.color.size());
        std::memcpy(words.data(), efb.color.data(), efb.color.size() * sizeof(std::uint32_t));
        std::memcpy(words.data() + efb.color.size(), efb.depth.data(), efb.depth.size() * sizeof(std::uint32_t));
        return words;
    };
    const std::vector<std::uint32_t> spans = scene(false);
    EXPECT_TRUE(spans == scene(true));
    EXPECT_NE(spans[15 * 640 + 15], std::bit_cast<std::uint32_t>(GxColor{40, 50, 60, 70}));
}

// expectDepthTestedAsFragments for every depth function, with and without
// the update, before and after the pixel stage.
void expectEveryDepthTestAsFragments()
{
    for (std::uint32_t function = pl::GX_NEVER; function <= pl::GX_ALWAYS; ++function)
        for (bool update : {false, true})
            for (bool early : {false, true})
                expectDepthTestedAsFragments(function, update, early);
}

TEST_F(Textured, SpansTheRasteriserShadesItselfDepthTestAsTheFragmentPath)
{
    // The spans test depth four pixels at a time: every depth function and
    // mode (expectEveryDepthTestAsFragments) for each stage the spans shade,
    // nearest and bilinear; then, with t changing along the rows or not,
    // textures whose wraps are masks, clamps or neither (mirrors, a size
    // that is not a power of two).
    const float slanted[3][4] = {{1 / 37.0f, 0.01f, 0, 0.3f}, {0.004f, 1 / 23.0f, 0, -0.2f}, {0, 0, 0, 1}};
    const float upright[3][4] = {{1 / 37.0f, 0, 0, 0.3f}, {0, 1 / 23.0f, 0, -0.2f}, {0, 0, 0, 1}};
    pl::gxLoadTexMtxImm(slanted, pl::GX_TEXMTX0, pl::GX_MTX3x4);
    pl::gxLoadTexMtxImm(upright, pl::GX_TEXMTX0 + 3, pl::GX_MTX3x4);
    const auto texture = [&](std::uint32_t matrix, std::uint32_t filter, std::uint32_t wrap, std::uint16_t width,
                             std::uint16_t height, pl::GxTevMode op)
    {
        pl::GxTexObj t;
        pl::gxInitTexObj(&t, texels, width, height, pl::GX_TF_I8, wrap, wrap, false);
        pl::gxInitTexObjLOD(&t, filter, filter, 0, 0, 0, false, false, pl::GX_ANISO_1);
        pl::gxLoadTexObj(&t, pl::GX_TEXMAP0);
        pl::gxSetTexCoordGen(pl::GX_TEXCOORD0, pl::GX_TG_MTX2x4, pl::GX_TG_POS, matrix);
        pl::gxSetTevOp(0, op);
        return testing::Message() << "matrix " << matrix << " filter " << filter << " wrap " << wrap << " size "
                                  << width << " x " << height << " op " << op;
    };
    for (pl::GxTevMode op : {pl::GX_REPLACE, pl::GX_MODULATE, pl::GX_BLEND})
        for (std::uint32_t filter : {pl::GX_NEAR, pl::GX_LINEAR})
        {
            SCOPED_TRACE(texture(pl::GX_TEXMTX0, filter, pl::GX_REPEAT, 8, 4, op));
            expectEveryDepthTestAsFragments();
        }
    const struct
    {
        std::uint32_t wrap;
        std::uint16_t width, height;
    } textures[] = {{pl::GX_REPEAT, 8, 4}, {pl::GX_CLAMP, 8, 4}, {pl::GX_MIRROR, 8, 4}, {pl::GX_REPEAT, 6, 3},
                    {pl::GX_CLAMP, 6, 3}};
    for (const auto& size : textures)
        for (std::uint32_t matrix : {pl::GX_TEXMTX0, pl::GX_TEXMTX0 + 3})
            for (std::uint32_t filter : {pl::GX_NEAR, pl::GX_LINEAR})
            {
                SCOPED_TRACE(texture(matrix, filter, size.wrap, size.width, size.height, pl::GX_MODULATE));
                expectDepthTestedAsFragments(pl::GX_LESS, true, true);
            }
}

// Levels of 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1 texels, in tiles of 4 x 4
// (12 x 6 takes fewer bytes), read by coordinates divided by a q that
// changes across the triangle, so that each pixel's level differs; and the
// filters between levels, with the levels' bias and clamp.
struct Mipmapped : Textured
{
    alignas(32) std::uint8_t levels[8 * 64 + 2 * 64 + 64 + 64 + 64] = {};

    void SetUp() override
    {
        Textured::SetUp();
        for (std::size_t i = 0; i < sizeof levels; ++i)
            levels[i] = static_cast<std::uint8_t>(i * 53 + 7);
        const float perspective[3][4] = {{0.31f, 0.02f, 0, 0.3f}, {0.01f, 0.23f, 0, -0.2f}, {0.004f, 0.006f, 0, 0.5f}};
        pl::gxLoadTexMtxImm(perspective, pl::GX_TEXMTX0, pl::GX_MTX3x4);
        pl::gxSetTexCoordGen(pl::GX_TEXCOORD0, pl::GX_TG_MTX3x4, pl::GX_TG_POS, pl::GX_TEXMTX0);
    }
    struct Filter
    {
        std::uint32_t filter;
        float bias;
        bool biasClamp, edgeLod;
    };
    static constexpr Filter FILTERS[] = {{pl::GX_LIN_MIP_LIN, 0.0f, false, false},
                                         {pl::GX_NEAR_MIP_NEAR, 0.5f, false, true},
                                         {pl::GX_LIN_MIP_NEAR, -0.7f, true, false},
                                         {pl::GX_NEAR_MIP_LIN, 1.3f, true, true}};
    // The mipmap of a size, a filter and a wrap, read.
    void load(std::uint16_t width, std::uint16_t height, const Filter& mipmap, std::uint32_t wrapS,
              std::uint32_t wrapT)
    {
        pl::GxTexObj t;
        pl::gxInitTexObj(&t, levels, width, height, pl::GX_TF_RGBA8, wrapS, wrapT, true);
        pl::gxInitTexObjLOD(&t, mipmap.filter, pl::GX_LINEAR, 0.0f, 4.0f, mipmap.bias, mipmap.biasClamp,
                            mipmap.edgeLod, pl::GX_ANISO_1);
        pl::gxLoadTexObj(&t, pl::GX_TEXMAP0);
    }
};

TEST_F(Mipmapped, SpansDepthTestAndShareLevelsAsTheFragmentPath)
{
    // The spans of a mipmap's reads test depth four pixels at a time and
    // work out a level once for the pixels whose coordinates change alike:
    // every depth function and mode (expectEveryDepthTestAsFragments) for each
    // stage, between levels; then each filter between levels (with the
    // levels' bias and clamp), wrap and size (one that is not a power of
    // two), with the fixture's coordinates, affine ones, so that a level
    // holds, or ones whose q changes only down the rows, so that one extent
    // holds along a row and the other does not.
    const float affine[3][4] = {{0.031f, 0.002f, 0, 0.3f}, {0.001f, 0.023f, 0, -0.2f}, {0, 0, 0, 0.5f}};
    // As a floor's: along a row the change one pixel right stays, the change
    // one pixel down does not.
    const float floor[3][4] = {{0.31f, 0.15f, 0, 0.3f}, {0.01f, 0.23f, 0, -0.2f}, {0, 0.006f, 0, 0.5f}};
    pl::gxLoadTexMtxImm(affine, pl::GX_TEXMTX0 + 3, pl::GX_MTX3x4);
    pl::gxLoadTexMtxImm(floor, pl::GX_TEXMTX0 + 6, pl::GX_MTX3x4);
    std::vector<Filter> mipmaps(std::begin(FILTERS), std::end(FILTERS));
    // The shorter extent's level above the longer's biased one: the floor's
    // rows keep the longer and not the shorter.
    mipmaps.push_back({pl::GX_LIN_MIP_LIN, -1.5f, true, true});
    const auto texture = [&](std::uint32_t matrix, const Filter& mipmap, std::uint32_t wrap, std::uint16_t width,
                             std::uint16_t height, pl::GxTevMode op)
    {
        load(width, height, mipmap, wrap, wrap);
        pl::gxSetTexCoordGen(pl::GX_TEXCOORD0, pl::GX_TG_MTX3x4, pl::GX_TG_POS, matrix);
        pl::gxSetTevOp(0, op);
        return testing::Message() << "matrix " << matrix << " filter " << mipmap.filter << " wrap " << wrap
                                  << " size " << width << " x " << height << " op " << op;
    };
    for (pl::GxTevMode op : {pl::GX_REPLACE, pl::GX_MODULATE, pl::GX_DECAL})
    {
        SCOPED_TRACE(texture(pl::GX_TEXMTX0, FILTERS[0], pl::GX_REPEAT, 16, 8, op));
        expectEveryDepthTestAsFragments();
    }
    const struct
    {
        std::uint32_t wrap;
        std::uint16_t width, height;
    } textures[] = {{pl::GX_REPEAT, 16, 8}, {pl::GX_CLAMP, 16, 8}, {pl::GX_MIRROR, 16, 8}, {pl::GX_REPEAT, 12, 6}};
    for (const auto& mipmap : mipmaps)
        for (const auto& size : textures)
            for (std::uint32_t matrix : {pl::GX_TEXMTX0, pl::GX_TEXMTX0 + 3, pl::GX_TEXMTX0 + 6})
            {
                SCOPED_TRACE(texture(matrix, mipmap, size.wrap, size.width, size.height, pl::GX_MODULATE));
                expectDepthTestedAsFragments(pl::GX_LESS, true, true);
            }
}

TEST_F(Mipmapped, SpansTheRasteriserShadesItselfMatchTheFragmentPath)
{
    // One lerp stage reading a mipmap is shaded by the rasteriser's spans,
    // each pixel's level chosen by its coordinate's changes; a second stage
    // that compares keeps the same draw on the fragment path. The two give
    // the same bytes for each filter between levels, each stage, with a
    // depth test before or after the pixel stage and an alpha test, fogged
    // or not.
    const pl::GxTevMode ops[] = {pl::GX_REPLACE, pl::GX_MODULATE, pl::GX_BLEND, pl::GX_DECAL};
    const struct
    {
        bool early, alphaTest;
        std::uint32_t fog;
    } passes[] = {{true, false, pl::GX_FOG_NONE}, {false, true, pl::GX_FOG_PERSP_LIN}, {true, true, pl::GX_FOG_PERSP_EXP}};
    for (const Filter& mipmap : FILTERS)
        for (pl::GxTevMode op : ops)
            for (const auto& pass : passes)
            {
                SCOPED_TRACE(testing::Message() << "filter " << mipmap.filter << " op " << op << " early "
                                                << pass.early << " fog " << pass.fog);
                load(16, 8, mipmap, pl::GX_REPEAT, pl::GX_MIRROR);
                pl::gxSetTevOp(0, op);
                pl::gxSetZCompLoc(pass.early);
                pl::gxSetAlphaCompare(pass.alphaTest ? pl::GX_GREATER : pl::GX_ALWAYS, 60, pl::GX_AOP_AND,
                                      pl::GX_ALWAYS, 0);
                pl::gxSetFog(pass.fog, 0.1f, 0.9f, 0.05f, 1.0f, {20, 200, 120, 255});
                auto scene = [](bool fragments)
                {
                    clear({40, 50, 60, 70}, 0x800000);
                    onFragments(fragments);
                    // Half of it behind what the clear left.
                    draw(pl::GX_TRIANGLES, {{3, 5, -0.2f, {200, 100, 50, 255}},
                                            {630, 40, -0.8f, {20, 240, 90, 128}},
                                            {60, 470, -0.6f, {90, 30, 250, 60}}});
                    return pl::gxEfb().color;
                };
                const std::vector<GxColor> spans = scene(false);
                EXPECT_TRUE(spans == scene(true));
                EXPECT_NE(std::ranges::count(whole(spans), GxColor{40, 50, 60, 70}),
                          static_cast<std::ptrdiff_t>(spans.size()));
            }
    // The path is the spans': the stage offers itself with the mipmap's levels.
    pl::gxSetNumTevStages(1);
    pl::gxSetTevOp(0, pl::GX_MODULATE);
    pl::gxBegin(pl::GX_TRIANGLES, 0, 3);
    for (int i = 0; i < 3; ++i)
    {
        pl::gxPosition3f32(static_cast<float>(10 * i), static_cast<float>(i * i), -0.5f);
        pl::gxColor4u8(1, 2, 3, 4);
    }
    pl::gxEnd();
    const pl::GxPixelStage stage(pl::gxGetDraws().back().state);
    pl::gxClearDraws();
    ASSERT_NE(stage.lerpStage(), nullptr);
    EXPECT_NE(stage.lerpStage()->levels, nullptr);
    EXPECT_EQ(stage.lerpStage()->texture, nullptr);
}

TEST_F(Textured, StagesTheRasteriserReadsItselfMatchTheFragmentPath)
{
    // Draws of several stages that only add or subtract are read and summed
    // by the rasteriser without fragments; a last stage that compares (and
    // never adds) passes the colour on and keeps the same draw on the path
    // that hands fragments to the pixel stage. The two give the same bytes
    // for set-ups of two to four stages (stepping up to three coordinates
    // and both colours), each filter and wrap, coordinates
    // divided by a q that changes along the rows or not, with and without
    // depth tests (before and after the pixel stage, the latter with an
    // alpha test), fog, an added blend and the alpha kept.
    alignas(32) std::uint8_t rgba[64];
    for (int i = 0; i < 64; ++i)
        rgba[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const float slanted[3][4] = {{1 / 37.0f, 0.01f, 0, 0.3f}, {0.004f, 1 / 23.0f, 0, -0.2f}, {0.002f, 0.001f, 0, 1}};
    const float upright[3][4] = {{1 / 37.0f, 0, 0, 0.3f}, {0, 1 / 23.0f, 0, -0.2f}, {0, 0, 0, 1}};
    pl::gxLoadTexMtxImm(slanted, pl::GX_TEXMTX0, pl::GX_MTX3x4);
    pl::gxLoadTexMtxImm(upright, pl::GX_TEXMTX0 + 3, pl::GX_MTX3x4);
    pl::gxSetNumChans(2);
    pl::gxSetChanCtrl(pl::GX_COLOR1A1, false, pl::GX_SRC_REG, pl::GX_SRC_REG, 0, pl::GX_DF_NONE, pl::GX_AF_NONE);
    pl::gxSetChanMatColor(pl::GX_COLOR1A1, {30, 160, 220, 90});
    pl::gxSetTevColor(pl::GX_TEVREG0, {70, 20, 250, 140});
    pl::gxSetTevColor(pl::GX_TEVREG2, {240, 128, 10, 60});
    pl::gxSetTevKColor(1, {30, 60, 90, 200});
    pl::gxSetTevSwapModeTable(1, pl::GX_CH_ALPHA, pl::GX_CH_GREEN, pl::GX_CH_RED, pl::GX_CH_BLUE);
    pl::gxSetTevSwapModeTable(2, pl::GX_CH_GREEN, pl::GX_CH_RED, pl::GX_CH_BLUE, pl::GX_CH_ALPHA);
    const struct
    {
        const char* name;
        std::uint32_t stages;
        void (*setUp)();
    } setUps[] = {
        {"a glow added over a picture",
         2,
         []
         {
             pl::gxSetTevOrder(0, pl::GX_TEXCOORD0, pl::GX_TEXMAP0, pl::GX_COLOR0A0);
             pl::gxSetTevColorIn(0, pl::GX_CC_ZERO, pl::GX_CC_ZERO, pl::GX_CC_ZERO, pl::GX_CC_TEXC);
             pl::gxSetTevAlphaIn(0, pl::GX_CA_ZERO, pl::GX_CA_ZERO, pl::GX_CA_ZERO, pl::GX_CA_TEXA);
             pl::gxSetTevOrder(1, pl::GX_TEXCOORD0 + 1, pl::GX_TEXMAP0 + 1, pl::GX_COLOR0A0);
             pl::gxSetTevColorIn(1, pl::GX_CC_TEXC, pl::GX_CC_ZERO, pl::GX_CC_ZERO, pl::GX_CC_CPREV);
             pl::gxSetTevAlphaIn(1, pl::GX_CA_ZERO, pl::GX_CA_ZERO, pl::GX_CA_ZERO, pl::GX_CA_APREV);
         }},
        {"a projected light through registers",
         4,
         []
         {
             // tex0 into register 0; one less tex1 times it into register
             // 2, scaled; tex0 again times channel 1's colour, swapped;
             // that times register 2 plus a konst colour.
             pl::gxSetTevOrder(0, pl::GX_TEXCOORD0, pl::GX_TEXMAP0, pl::GX_COLOR0A0);
             pl::gxSetTevColorIn(0, pl::GX_CC_ZERO, pl::GX_CC_TEXC, pl::GX_CC_ONE, pl::GX_CC_ZERO);
             pl::gxSetTevAlphaIn(0, pl::GX_CA_ZERO, pl::GX_CA_ZERO, pl::GX_CA_ZERO, pl::GX_CA_TEXA);
             pl::gxSetTevColorOp(0, pl::GX_TEV_ADD, pl::GX_TB_ZERO, pl::GX_CS_SCALE_1, true, pl::GX_TEVREG0);
             pl::gxSetTevAlphaOp(0, pl::GX_TEV_ADD, pl::GX_TB_ZERO, pl::GX_CS_SCALE_1, true, pl::GX_TEVREG0);
             pl::gxSetTevOrder(1, pl::GX_TEXCOORD0 + 1, pl::GX_TEXMAP0 + 1, pl::GX_COLOR0A0);
             pl::gxSetTevColorIn(1, pl::GX_CC_ZERO, pl::GX_CC_TEXC, pl::GX_CC_C0, pl::GX_CC_ONE);
             pl::gxSetTevAlphaIn(1, pl::GX_CA_ZERO, pl::GX_CA_TEXA, pl::GX_CA_RASA, pl::GX_CA_A0);
             pl::gxSetTevColorOp(1, pl::GX_TEV_SUB, pl::GX_TB_SUBHALF, pl::GX_CS_SCALE_2, false, pl::GX_TEVREG2);
             pl::gxSetTevAlphaOp(1, pl::GX_TEV_SUB, pl::GX_TB_ZERO, pl::GX_CS_DIVIDE_2, true, pl::GX_TEVREG2);
             pl::gxSetTevOrder(2, pl::GX_TEXCOORD0, pl::GX_TEXMAP0, pl::GX_COLOR1A1);
             pl::gxSetTevSwapMode(2, 1, 2);
             pl::gxSetTevColorIn(2, pl::GX_CC_ZERO, pl::GX_CC_TEXC, pl::GX_CC_RASC, pl::GX_CC_ZERO);
             pl::gxSetTevAlphaIn(2, pl::GX_CA_ZERO, pl::GX_CA_TEXA, pl::GX_CA_RASA, pl::GX_CA_ZERO);
             pl::gxSetTevOrder(3, pl::GX_TEXCOORD_NULL, pl::GX_TEXMAP_NULL, pl::GX_COLOR_NULL);
             pl::gxSetTevKColorSel(3, pl::GX_TEV_KCSEL_K0 + 1);
             pl::gxSetTevColorIn(3, pl::GX_CC_ZERO, pl::GX_CC_C2, pl::GX_CC_CPREV, pl::GX_CC_KONST);
             pl::gxSetTevAlphaIn(3, pl::GX_CA_ZERO, pl::GX_CA_A2, pl::GX_CA_APREV, pl::GX_CA_APREV);
         }},
        {"three coordinates and both colours",
         3,
         []
         {
             // tex0 times channel 0's colour; plus tex1 at the second
             // coordinate times channel 1's; tex0 again at a third
             // coordinate, halved, added to that.
             pl::gxSetNumTexGens(3);
             pl::gxSetTexCoordGen(pl::GX_TEXCOORD0 + 2, pl::GX_TG_MTX3x4, pl::GX_TG_POS, pl::GX_TEXMTX0);
             pl::gxSetTevOrder(0, pl::GX_TEXCOORD0, pl::GX_TEXMAP0, pl::GX_COLOR0A0);
             pl::gxSetTevColorIn(0, pl::GX_CC_ZERO, pl::GX_CC_TEXC, pl::GX_CC_RASC, pl::GX_CC_ZERO);
             pl::gxSetTevAlphaIn(0, pl::GX_CA_ZERO, pl::GX_CA_TEXA, pl::GX_CA_RASA, pl::GX_CA_ZERO);
             pl::gxSetTevOrder(1, pl::GX_TEXCOORD0 + 1, pl::GX_TEXMAP0 + 1, pl::GX_COLOR1A1);
             pl::gxSetTevColorIn(1, pl::GX_CC_ZERO, pl::GX_CC_TEXC, pl::GX_CC_RASC, pl::GX_CC_CPREV);
             pl::gxSetTevAlphaIn(1, pl::GX_CA_ZERO, pl::GX_CA_TEXA, pl::GX_CA_RASA, pl::GX_CA_APREV);
             pl::gxSetTevOrder(2, pl::GX_TEXCOORD0 + 2, pl::GX_TEXMAP0, pl::GX_COLOR_NULL);
             pl::gxSetTevColorIn(2, pl::GX_CC_TEXC, pl::GX_CC_ZERO, pl::GX_CC_ZERO, pl::GX_CC_CPREV);
             pl::gxSetTevAlphaIn(2, pl::GX_CA_ZERO, pl::GX_CA_ZERO, pl::GX_CA_ZERO, pl::GX_CA_APREV);
             pl::gxSetTevColorOp(2, pl::GX_TEV_ADD, pl::GX_TB_ZERO, pl::GX_CS_DIVIDE_2, true, pl::GX_TEVPREV);
         }},
    };
    const struct
    {
        const char* name;
        bool depthTest, early, alphaTest, alphaKept, add;
        std::uint32_t fog;
    } passes[] = {
        {"no depth test, added, alpha kept", false, true, false, true, true, pl::GX_FOG_NONE},
        {"early depth test, fogged", true, true, false, false, false, pl::GX_FOG_PERSP_LIN},
        {"late depth test, alpha test, fogged", true, false, true, false, false, pl::GX_FOG_PERSP_EXP},
        {"no depth test, replaced", false, true, false, false, false, pl::GX_FOG_NONE},
    };
    for (const auto& setUp : setUps)
        for (std::uint32_t matrix : {pl::GX_TEXMTX0, pl::GX_TEXMTX0 + 3})
            for (std::uint32_t filter : {pl::GX_NEAR, pl::GX_LINEAR})
                for (std::uint32_t wrap : {pl::GX_REPEAT, pl::GX_CLAMP, pl::GX_MIRROR})
                    for (const auto& pass : passes)
                    {
                        SCOPED_TRACE(testing::Message() << setUp.name << ", matrix " << matrix << " filter "
                                                        << filter << " wrap " << wrap << ", " << pass.name);
                        pl::GxTexObj t0, t1;
                        pl::gxInitTexObj(&t0, texels, 8, 4, pl::GX_TF_I8, wrap, pl::GX_REPEAT, false);
                        pl::gxInitTexObjLOD(&t0, filter, filter, 0, 0, 0, false, false, pl::GX_ANISO_1);
                        pl::gxLoadTexObj(&t0, pl::GX_TEXMAP0);
                        pl::gxInitTexObj(&t1, rgba, 4, 4, pl::GX_TF_RGBA8, pl::GX_CLAMP, wrap, false);
                        pl::gxInitTexObjLOD(&t1, pl::GX_LINEAR, pl::GX_LINEAR, 0, 0, 0, false, false,
                                            pl::GX_ANISO_1);
                        pl::gxLoadTexObj(&t1, pl::GX_TEXMAP0 + 1);
                        pl::gxSetNumTexGens(2);
                        pl::gxSetTexCoordGen(pl::GX_TEXCOORD0, pl::GX_TG_MTX3x4, pl::GX_TG_POS, matrix);
                        pl::gxSetTexCoordGen(pl::GX_TEXCOORD0 + 1, pl::GX_TG_MTX3x4, pl::GX_TG_POS, matrix);
                        pl::gxSetZMode(pass.depthTest, pl::GX_LEQUAL, pass.depthTest);
                        pl::gxSetZCompLoc(pass.early);
                        pl::gxSetAlphaCompare(pass.alphaTest ? pl::GX_GREATER : pl::GX_ALWAYS, 10, pl::GX_AOP_AND,
                                              pl::GX_ALWAYS, 0);
                        pl::gxSetAlphaUpdate(!pass.alphaKept);
                        pl::gxSetBlendMode(pass.add ? pl::GX_BM_BLEND : pl::GX_BM_NONE, pl::GX_BL_ONE,
                                           pass.add ? pl::GX_BL_ONE : pl::GX_BL_ZERO, pl::GX_LO_NOOP);
                        pl::gxSetFog(pass.fog, 0.1f, 0.9f, 0.05f, 1.0f, {20, 200, 120, 255});
                        // Each stage adds into the previous colour unless
                        // the set-up says otherwise.
                        for (std::uint32_t stage = 0; stage < setUp.stages; ++stage)
                        {
                            pl::gxSetTevColorOp(stage, pl::GX_TEV_ADD, pl::GX_TB_ZERO, pl::GX_CS_SCALE_1, true,
                                                pl::GX_TEVPREV);
                            pl::gxSetTevAlphaOp(stage, pl::GX_TEV_ADD, pl::GX_TB_ZERO, pl::GX_CS_SCALE_1, true,
                                                pl::GX_TEVPREV);
                        }
                        setUp.setUp();
                        auto scene = [&](bool fragments)
                        {
                            clear({40, 50, 60, 70}, 0x600000);
                            pl::gxSetNumTevStages(static_cast<std::uint8_t>(setUp.stages + (fragments ? 1 : 0)));
                            const std::uint32_t last = setUp.stages;
                            pl::gxSetTevOrder(last, pl::GX_TEXCOORD_NULL, pl::GX_TEXMAP_NULL, pl::GX_COLOR_NULL);
                            pl::gxSetTevColorIn(last, pl::GX_CC_ZERO, pl::GX_CC_ZERO, pl::GX_CC_ZERO,
                                                pl::GX_CC_CPREV);
                            pl::gxSetTevAlphaIn(last, pl::GX_CA_ZERO, pl::GX_CA_ZERO, pl::GX_CA_ZERO,
                                                pl::GX_CA_APREV);
                            pl::gxSetTevColorOp(last, pl::GX_TEV_COMP_R8_GT, pl::GX_TB_ZERO, pl::GX_CS_SCALE_1,
                                                true, pl::GX_TEVPREV);
                            pl::gxSetTevAlphaOp(last, pl::GX_TEV_COMP_A8_GT, pl::GX_TB_ZERO, pl::GX_CS_SCALE_1,
                                                true, pl::GX_TEVPREV);
                            // A large triangle over the depths cleared, and
                            // small ones whose rows share runs.
                            draw(pl::GX_TRIANGLES, {{3, 5, -0.2f, {200, 100, 50, 255}},
                                                    {300, 5, -0.7f, {20, 240, 90, 128}},
                                                    {60, 260, -0.4f, {90, 30, 250, 60}}});
                            for (int i = 0; i < 12; ++i)
                            {
                                const float x = 320.0f + 23.0f * static_cast<float>(i), y = 40.0f + 7.0f * static_cast<float>(i);
                                draw(pl::GX_TRIANGLES, {{x, y, -0.1f, {10, 20, 30, 250}},
                                                        {x + 9.5f, y + 2.0f, -0.5f, {250, 20, 130, 40}},
                                                        {x + 3.0f, y + 11.0f, -0.3f, {100, 200, 30, 170}}});
                            }
                            const std::vector<GxColor>& color = pl::gxEfb().color;
                            std::vector<std::uint32_t> words(color.size());
                            std::memcpy(words.data(), color.data(), words.size() * sizeof(std::uint32_t));
                            return words;
                        };
                        const std::vector<std::uint32_t> read = scene(false);
                        EXPECT_TRUE(read == scene(true));
                        const std::uint32_t cleared = std::bit_cast<std::uint32_t>(GxColor{40, 50, 60, 70});
                        EXPECT_GT(std::ranges::count_if(whole(read), [&](std::uint32_t c) { return c != cleared; }),
                                  5000);
                    }
}

TEST_F(Textured, EmbossMovesACoordinateByTheLightAlongTangentAndBinormal)
{
    // Light 0 from the vertex at (0.6, 0, 0.8): along the tangent (1, 0, 0)
    // 0.6, along the binormal (0, 1, 0) nothing.
    pl::GxLightObj l;
    pl::gxInitLightPos(&l, 103.5f, 100.5f, 3.5f);
    pl::gxLoadLightObjImm(&l, pl::GX_LIGHT0);
    pl::gxClearVtxDesc();
    pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_DIRECT);
    pl::gxSetVtxDesc(pl::GX_VA_NBT, pl::GX_DIRECT);
    pl::gxSetVtxDesc(pl::GX_VA_TEX0, pl::GX_DIRECT);
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_NBT, pl::GX_NRM_NBT, pl::GX_F32, 0);
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_TEX0, pl::GX_TEX_ST, pl::GX_F32, 0);
    pl::gxSetNumTexGens(2);
    pl::gxSetTexCoordGen(pl::GX_TEXCOORD0, pl::GX_TG_MTX2x4, pl::GX_TG_TEX0, pl::GX_IDENTITY);
    pl::gxSetTexCoordGen(pl::GX_TEXCOORD0 + 1, pl::GX_TG_BUMP0, pl::GX_TG_TEXCOORD0, pl::GX_IDENTITY);
    pl::gxSetTevOrder(0, pl::GX_TEXCOORD0 + 1, pl::GX_TEXMAP0, pl::GX_COLOR0A0);
    pl::gxBegin(pl::GX_POINTS, 0, 1);
    pl::gxPosition3f32(100.5f, 100.5f, -0.5f);
    pl::gxNormal3f32(0, 0, 1);
    pl::gxNormal3f32(0, 1, 0);
    pl::gxNormal3f32(1, 0, 0);
    pl::gxTexCoord2f32(0.05f, 0.3f);
    pl::gxEnd();
    render();
    EXPECT_EQ(at(100, 100).r, texel(5, 1)); // (0.65, 0.3)
}

TEST_F(Raster, TheViewportPlacesAndScalesTheClipVolume)
{
    // The whole clip volume into 320 x 240 at (100, 50), depth 0.5 to 1.
    pl::gxSetViewport(100, 50, 320, 240, 0.5f, 1.0f);
    draw(pl::GX_QUADS, {{0, 0, 0, RED}, {640, 0, 0, RED}, {640, 480, 0, RED}, {0, 480, 0, RED}});
    EXPECT_EQ(count(RED), 320u * 240u);
    EXPECT_EQ(at(100, 50), RED);
    EXPECT_EQ(at(419, 289), RED);
    EXPECT_EQ(at(420, 289), BLACK);
    EXPECT_EQ(depthAt(200, 100), 8388608u); // half of 16777215, rounded
}

TEST_F(Raster, AnEarlyDepthTestWritesDepthForPixelsTheAlphaTestDiscards)
{
    pl::gxSetAlphaCompare(pl::GX_NEVER, 0, pl::GX_AOP_AND, pl::GX_NEVER, 0);
    for (bool early : {true, false})
    {
        SCOPED_TRACE(early);
        clear(BLACK, 0xFFFFFF);
        pl::gxSetZCompLoc(early);
        draw(pl::GX_POINTS, {{5.5f, 5.5f, -0.25f, RED}});
        EXPECT_EQ(at(5, 5), BLACK);
        EXPECT_EQ(depthAt(5, 5), early ? 4194304u : 0xFFFFFFu);
    }
}

TEST_F(Textured, TheChangeOfTextureCoordinatesPerPixelChoosesTheLevel)
{
    // Two levels: 8 x 4 of 0, then 4 x 2 of 255 (in a tile of its own).
    alignas(32) static std::uint8_t levels[64];
    for (int i = 0; i < 64; ++i)
        levels[i] = i < 32 ? 0 : 255;
    pl::GxTexObj t;
    pl::gxInitTexObj(&t, levels, 8, 4, pl::GX_TF_I8, pl::GX_CLAMP, pl::GX_CLAMP, true);
    pl::gxInitTexObjLOD(&t, pl::GX_NEAR_MIP_NEAR, pl::GX_NEAR, 0, 1, 0, false, false, pl::GX_ANISO_1);
    pl::gxLoadTexObj(&t, pl::GX_TEXMAP0);
    pl::gxSetTexCoordGen(pl::GX_TEXCOORD0, pl::GX_TG_MTX2x4, pl::GX_TG_TEX0, pl::GX_IDENTITY);
    pl::gxSetVtxDesc(pl::GX_VA_TEX0, pl::GX_DIRECT);
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_TEX0, pl::GX_TEX_ST, pl::GX_F32, 0);
    // The texture over 4 x 2 pixels (two level-0 texels a pixel) and over
    // 32 x 16 (a quarter of a texel a pixel).
    for (float size : {4.0f, 32.0f})
    {
        SCOPED_TRACE(size);
        const float x0 = 100, y0 = 100, w = size, h = size / 2;
        pl::gxBegin(pl::GX_QUADS, 0, 4);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& c : corners)
        {
            pl::gxPosition3f32(x0 + c[0] * w, y0 + c[1] * h, 0);
            pl::gxColor4u8(0, 0, 0, 255);
            pl::gxTexCoord2f32(c[0], c[1]);
        }
        pl::gxEnd();
        render();
        EXPECT_EQ(at(101, 100).r, size == 4.0f ? 255 : 0);
    }
}

TEST_F(Raster, PositionsThatAreNotFiniteOrHugeDrawNothingAndDoNotFault)
{
    const float nan = std::nanf(""), inf = INFINITY;
    for (float bad : {nan, inf, -inf, 3e38f})
    {
        SCOPED_TRACE(bad);
        draw(pl::GX_TRIANGLES, {{10, 10, 0, RED}, {bad, 10, 0, RED}, {10, 50, 0, RED}});
        draw(pl::GX_TRIANGLES, {{10, 10, bad, RED}, {50, 10, 0, RED}, {10, 50, 0, RED}});
        draw(pl::GX_LINES, {{10, 10, 0, RED}, {50, bad, 0, RED}});
        draw(pl::GX_POINTS, {{bad, bad, bad, RED}});
    }
    EXPECT_EQ(count(RED), 0u);
}

TEST_F(Raster, ASecondColourGoesToChannelOne)
{
    pl::gxSetVtxDesc(pl::GX_VA_CLR1, pl::GX_DIRECT);
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_CLR1, pl::GX_CLR_RGBA, pl::GX_RGBA8, 0);
    pl::gxSetNumChans(2);
    pl::gxSetChanCtrl(pl::GX_COLOR1A1, false, pl::GX_SRC_REG, pl::GX_SRC_VTX, 0, pl::GX_DF_NONE,
                      pl::GX_AF_NONE);
    pl::gxSetTevOrder(0, pl::GX_TEXCOORD_NULL, pl::GX_TEXMAP_NULL, pl::GX_COLOR1A1);
    pl::gxBegin(pl::GX_POINTS, 0, 1);
    pl::gxPosition3f32(5.5f, 5.5f, 0);
    pl::gxColor4u8(255, 0, 0, 255);
    pl::gxColor4u8(10, 20, 30, 40);
    pl::gxEnd();
    render();
    EXPECT_EQ(at(5, 5), (GxColor{10, 20, 30, 40}));
}

TEST_F(Textured, ColourChannelZeroCanBeATextureCoordinate)
{
    // s and t from red and green: 115 / 255 and 153 / 255 reach texel (3, 2).
    pl::gxSetTexCoordGen(pl::GX_TEXCOORD0, pl::GX_TG_SRTG, pl::GX_TG_COLOR0, pl::GX_IDENTITY);
    draw(pl::GX_POINTS, {{5.5f, 5.5f, 0, {115, 153, 0, 255}}});
    EXPECT_EQ(at(5, 5).r, texel(3, 2));
}

TEST_F(Raster, AFloorReachingBehindTheEyeIsClippedAtTheNearPlane)
{
    float m[4][4];
    pl::mtxFrustum(m, 1, -1, -1, 1, 1, 100);
    pl::gxSetProjection(m, pl::GX_PERSPECTIVE);
    // The plane y = -1 from z 5 (behind the eye) to z -10: all of it that
    // is seen lies below the horizon (row 240) and covers the lowest rows.
    draw(pl::GX_TRIANGLES, {{-20, -1, 5, RED}, {20, -1, 5, RED}, {0, -1, -10, RED}});
    std::uint32_t above = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 640; ++x)
            above += at(x, y) == RED;
    EXPECT_EQ(above, 0u);
    EXPECT_EQ(at(320, 470), RED);
    EXPECT_EQ(at(0, 470), RED);
    EXPECT_EQ(at(639, 479), RED);
    // The far tip, z -10, is at row 240 + 240 / 10 = 264.
    EXPECT_EQ(at(320, 262), BLACK);
    EXPECT_EQ(at(320, 266), RED);
}
} // namespace
