/*
 * Checks what the graphics state layer keeps: the draws recorded between a begin and an end, the
 * running count of misused calls, the values the getters give back, and the orthographic matrix.
 * Draws, errors and state are shared by the gx calls, so the fixture resets them around each test
 * and the expected counts start from zero. A test sets state, issues calls, then reads the result
 * back through gxGetDraws, gxGetErrorCount or a getter.
 */
#include <gtest/gtest.h>

#include "platform/Graphics/plGraphics_State.h"
#include "platform/Graphics/plGraphics_Sim.h"

namespace
{
struct GraphicsState : ::testing::Test
{
    void SetUp() override { pl::gxResetState(); }
    void TearDown() override { pl::gxResetState(); }
};

TEST_F(GraphicsState, APrimitiveIsRecordedWithTheStateItWasDrawnIn)
{
    pl::gxSetTevColor(pl::GX_TEVREG0, {1, 2, 3, 4});
    pl::gxBegin(pl::GX_QUADS, 5, 2);
    pl::gxSetTevColor(pl::GX_TEVREG0, {9, 9, 9, 9}); // after the begin: not this primitive's
    // Position first, then texture coordinate: the coordinate goes to the vertex the last position
    // opened, so (-3, 4) gets s 1 and (7, -8) gets t 1.
    pl::gxPosition2s16(-3, 4);
    pl::gxTexCoord2s16(1, 0);
    pl::gxPosition2s16(7, -8);
    pl::gxTexCoord2s16(0, 1);
    pl::gxEnd();
    ASSERT_EQ(pl::gxGetDraws().size(), 1u);
    const pl::GxDraw& d = pl::gxGetDraws()[0];
    EXPECT_EQ(d.primitive, pl::GX_QUADS);
    EXPECT_EQ(d.vtxFormat, 5u);
    ASSERT_EQ(d.vertices.size(), 2u);
    EXPECT_EQ(d.vertices[0].x, -3);
    EXPECT_EQ(d.vertices[0].s, 1);
    EXPECT_EQ(d.vertices[1].y, -8);
    EXPECT_EQ(d.vertices[1].t, 1);
    EXPECT_EQ(d.state.tevRegisters[pl::GX_TEVREG0], (pl::GxColor{1, 2, 3, 4}));
    // Two vertices make no whole quad, yet no error is counted: the number held against the
    // primitive is the one given to gxBegin.
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
}

TEST_F(GraphicsState, MisuseIsCountedAndNeverWritesOutOfRange)
{
    struct tCase
    {
        const char* what;
        void (*call)();
    };
    const tCase cases[] = {
        {"end without begin", [] { pl::gxEnd(); }},
        {"vertex outside a primitive", [] { pl::gxPosition2s16(1, 1); }},
        {"texture coordinate without position", [] { pl::gxTexCoord2s16(1, 1); }},
        {"stage 16", [] { pl::gxSetTevOrder(16, 0, 0, 0); }},
        {"swap table 4",
         [] { pl::gxSetTevSwapModeTable(4, pl::GX_CH_RED, pl::GX_CH_RED, pl::GX_CH_RED, pl::GX_CH_RED); }},
        {"vertex format 8", [] { pl::gxSetVtxAttrFmt(8, pl::GX_VA_POS, 0, 0, 0); }},
        {"attribute 26", [] { pl::gxSetVtxDesc(26, pl::GX_DIRECT); }},
        {"matrix slot 10",
         []
         {
             const float m[3][4] = {};
             pl::gxLoadPosMtxImm(m, 10);
         }},
        {"colour register 4", [] { pl::gxSetTevColor(4, {}); }},
        {"texture map 8",
         []
         {
             const pl::GxTexObj t;
             pl::gxLoadTexObj(&t, 8);
         }},
    };
    std::uint32_t errors = 0;
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.call();
        // The expected count runs on across the cases, so each call has to add exactly one.
        EXPECT_EQ(pl::gxGetErrorCount(), ++errors);
    }
    EXPECT_TRUE(pl::gxGetDraws().empty());

    // Too many and too few vertices.
    pl::gxBegin(pl::GX_QUADS, 0, 1);
    pl::gxPosition2s16(1, 1);
    pl::gxPosition2s16(2, 2);
    pl::gxEnd();
    // One error for the whole sequence: the second position exceeds the announced count of 1 and
    // is not stored.
    EXPECT_EQ(pl::gxGetErrorCount(), ++errors);
    ASSERT_EQ(pl::gxGetDraws().size(), 1u);
    EXPECT_EQ(pl::gxGetDraws()[0].vertices.size(), 1u);
    pl::gxBegin(pl::GX_QUADS, 0, 4);
    pl::gxPosition2s16(1, 1);
    pl::gxEnd();
    EXPECT_EQ(pl::gxGetErrorCount(), ++errors);
}

TEST_F(GraphicsState, SavedValuesComeBackThroughTheGetters)
{
    pl::gxSetScissor(1, 2, 3, 4);
    pl::gxSetViewport(5, 6, 7, 8, 0.5f, 0.75f);
    pl::gxSetCullMode(pl::GX_CULL_ALL);
    std::uint32_t s[4];
    pl::gxGetScissor(&s[0], &s[1], &s[2], &s[3]);
    // Each value gets its own decimal digit, 1 + 20 + 300 + 4000, so two swapped outputs would
    // change the sum.
    EXPECT_EQ(s[0] + s[1] * 10 + s[2] * 100 + s[3] * 1000, 4321u);
    float v[6];
    pl::gxGetViewportv(v);
    EXPECT_EQ(v[3], 8.0f);
    EXPECT_EQ(v[5], 0.75f);
    pl::GxCullMode cull;
    pl::gxGetCullMode(&cull);
    EXPECT_EQ(cull, pl::GX_CULL_ALL);
}

TEST_F(GraphicsState, OrthographicMatrixMapsTheBoxToTheClipVolume)
{
    float m[4][4];
    pl::gxOrthoMatrix(m, 228.0f, -228.0f, -304.0f, 304.0f, 0.0f, 500.0f);
    // (x, y, z, 1) times the rows: the corners land on +-1, depth on 0..-1.
    auto apply = [&](int row, float x, float y, float z)
    { return m[row][0] * x + m[row][1] * y + m[row][2] * z + m[row][3]; };
    EXPECT_FLOAT_EQ(apply(0, 304.0f, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(apply(0, -304.0f, 0, 0), -1.0f);
    EXPECT_FLOAT_EQ(apply(1, 0, 228.0f, 0), 1.0f);
    EXPECT_FLOAT_EQ(apply(1, 0, -228.0f, 0), -1.0f);
    // The view looks down negative z: the near plane at 0 gives -1, and the far plane, at z =
    // -500, gives 500 / 500 - 1 = 0.
    EXPECT_FLOAT_EQ(apply(2, 0, 0, 0.0f), -1.0f);
    EXPECT_FLOAT_EQ(apply(2, 0, 0, -500.0f), 0.0f);
    EXPECT_EQ(m[3][3], 1.0f);
    EXPECT_EQ(m[3][0], 0.0f);
}
} // namespace
