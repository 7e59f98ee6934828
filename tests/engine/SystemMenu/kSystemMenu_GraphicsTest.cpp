/*
 * Checks what the menu does to the graphics state, using a simulated GX that records each draw
 * together with the state it was made in. The drawing tests put a recognisable state in place with
 * setGameState and call render(). Afterwards expectGameStateBack covers what must return as it
 * was, and expectRendererDefaults what must end at fixed values whatever stood before. While the
 * menu is open the library does the drawing; after a refused press the menu draws its own icon,
 * whose recorded draw is examined in detail.
 */
#include "kSystemMenu_TestSupport.h"

#include "scenegraph/renderer/NiRenderer_NGCAlphaState.h"
#include "scenegraph/renderer/NiRenderer_NGCRenderer.h"
#include "scenegraph/renderer/NiRenderer_NGCZBufferState.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/HomeMenu/plHomeMenu_Sim.h"
#include "platform/System/plSystem_Sim.h"

namespace
{
// The renderer's state before the menu draws: deliberately not the
// power-on state, so a restore to defaults would show.
void setGameState()
{
    pl::gxSetViewport(10.0f, 20.0f, 300.0f, 200.0f, 0.25f, 0.75f);
    pl::gxSetScissor(5, 6, 100, 120);
    pl::gxSetCullMode(pl::GX_CULL_FRONT);
    pl::gxSetZMode(true, pl::GX_GREATER, false);
    // The mode and both factors must come back, but GX_LO_COPY does not: a restore leaves
    // GX_LO_NOOP. That difference also reveals whether a restore ran at all.
    pl::gxSetBlendMode(pl::GX_BM_BLEND, pl::GX_BL_SRCALPHA, pl::GX_BL_ONE, pl::GX_LO_COPY);
    // From here on each value differs from what the restore forces, so expectRendererDefaults
    // fails if the restore is skipped.
    pl::gxSetNumIndStages(2);
    pl::gxSetTevSwapModeTable(2, pl::GX_CH_ALPHA, pl::GX_CH_ALPHA, pl::GX_CH_ALPHA, pl::GX_CH_RED);
    pl::gxSetTevSwapMode(1, 3, 2);
    pl::gxSetDispCopyGamma(pl::GX_GM_2_2);
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_POS, pl::GX_POS_XY, pl::GX_S16, 4);
}

void expectGameStateBack(const pl::GxState& s)
{
    EXPECT_EQ(std::vector<float>(s.viewport, s.viewport + 6),
              (std::vector<float>{10.0f, 20.0f, 300.0f, 200.0f, 0.25f, 0.75f}));
    EXPECT_EQ(std::vector<std::uint32_t>(s.scissor, s.scissor + 4),
              (std::vector<std::uint32_t>{5, 6, 100, 120}));
    EXPECT_EQ(s.cullMode, pl::GX_CULL_FRONT);
    EXPECT_TRUE(s.zCompare);
    EXPECT_EQ(s.zFunction, pl::GX_GREATER);
    EXPECT_FALSE(s.zUpdate);
    EXPECT_EQ(s.blendMode, pl::GX_BM_BLEND);
    EXPECT_EQ(s.blendSource, pl::GX_BL_SRCALPHA);
    EXPECT_EQ(s.blendDestination, pl::GX_BL_ONE);
    EXPECT_EQ(s.logicOp, pl::GX_LO_NOOP) << "the renderer's blend state carries no logic operation";
}

// What the restore sets whatever was there before.
void expectRendererDefaults(const pl::GxState& s)
{
    EXPECT_EQ(s.indirectStages, 0);
    for (std::uint32_t stage = 0; stage < 4; ++stage)
    {
        EXPECT_EQ(s.tev[stage].rasSwap, 0);
        EXPECT_EQ(s.tev[stage].texSwap, 0);
    }
    // Each row names the input channel that feeds red, green, blue and alpha. Table 0 passes them
    // through; the others spread one colour channel over all three and keep alpha. setGameState
    // had filled table 2 with 3, 3, 3, 0.
    const std::uint8_t tables[4][4] = {{0, 1, 2, 3}, {0, 0, 0, 3}, {1, 1, 1, 3}, {2, 2, 2, 3}};
    for (int t = 0; t < 4; ++t)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(s.swapTables[t][c], tables[t][c]) << "table " << t << " channel " << c;
    EXPECT_EQ(s.copyGamma, pl::GX_GM_1_0);
    EXPECT_FALSE(s.copyAntiAliasing);
    EXPECT_TRUE(s.copyVerticalFilterOn);
    // The scene-graph renderer's own filter (the one its frames are copied
    // with), not a default mode's.
    const auto* scene = dynamic_cast<const NiNGCRenderer*>(NiRenderer::ms_pkRenderer);
    ASSERT_TRUE(scene && scene->GetRenderMode());
    const pl::GxRenderMode& mode = *scene->GetRenderMode();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(s.copyVerticalFilter[i], mode.verticalFilter[i]);
    EXPECT_EQ(s.copySamplePattern[11][1], 6);
    for (std::uint32_t f = 0; f < 2; ++f)
    {
        // setGameState left format 0 with two 16-bit coordinates, so the first pass fails unless
        // the restore rewrote it.
        EXPECT_EQ(s.vtxFormat[f][pl::GX_VA_POS], (pl::GxVtxAttrFormat{pl::GX_POS_XYZ, pl::GX_F32, 0}));
        EXPECT_EQ(s.vtxFormat[f][pl::GX_VA_CLR0], (pl::GxVtxAttrFormat{pl::GX_CLR_RGBA, pl::GX_RGBA8, 0}));
        for (std::uint32_t t = 0; t < 8; ++t)
            EXPECT_EQ(s.vtxFormat[f][pl::GX_VA_TEX0 + t],
                      (pl::GxVtxAttrFormat{pl::GX_TEX_ST, pl::GX_F32, 0}));
    }
    // The normals are where the two formats differ: format 0 takes a plain normal, format 1 a
    // normal with tangent and binormal.
    EXPECT_EQ(s.vtxFormat[0][pl::GX_VA_NRM], (pl::GxVtxAttrFormat{pl::GX_NRM_XYZ, pl::GX_F32, 0}));
    EXPECT_EQ(s.vtxFormat[1][pl::GX_VA_NBT], (pl::GxVtxAttrFormat{pl::GX_NRM_NBT, pl::GX_F32, 0}));
}

using Graphics = SystemMenuFixture;
} // namespace

TEST(SystemMenuRendererStates, CachedStatesStartAndRestoreAsTheRendererKeepsThem)
{
    // Passing true starts with depth compare and update both off, false with both on.
    const NiNGCZBufferState off(true);
    EXPECT_EQ(off.m_ucUpdateEnable, 0);
    EXPECT_EQ(off.m_ucCompareEnable, 0);
    EXPECT_EQ(off.m_uiCompareFunction, 3u);
    const NiNGCZBufferState on(false);
    EXPECT_EQ(on.m_ucUpdateEnable, 1);
    EXPECT_EQ(on.m_ucCompareEnable, 1);

    pl::gxResetState();
    NiNGCAlphaState alpha;
    EXPECT_EQ(alpha.m_uiSrcBlend, 1u);
    EXPECT_EQ(alpha.m_uiDestBlend, 0u);
    EXPECT_FALSE(alpha.m_bBlendEnabled);
    // Goes straight to GX, past the alpha object, so its cached factors stay at 1 and 0 and
    // RestoreState has something to undo.
    pl::gxSetBlendMode(pl::GX_BM_SUBTRACT, pl::GX_BL_DSTALPHA, pl::GX_BL_DSTALPHA, pl::GX_LO_CLEAR);
    alpha.RestoreState();
    EXPECT_EQ(pl::gxGetState().blendMode, pl::GX_BM_NONE);
    EXPECT_EQ(pl::gxGetState().blendSource, pl::GX_BL_ONE);
    EXPECT_EQ(pl::gxGetState().blendDestination, pl::GX_BL_ZERO);
    EXPECT_EQ(pl::gxGetState().logicOp, pl::GX_LO_NOOP);
    // Writing the fields changes only the cache; GX sees the new blending when RestoreState runs.
    // The flag selects GX_BM_BLEND over GX_BM_NONE.
    alpha.m_bBlendEnabled = true;
    alpha.m_uiSrcBlend = pl::GX_BL_SRCALPHA;
    alpha.m_uiDestBlend = pl::GX_BL_INVSRCALPHA;
    alpha.RestoreState();
    EXPECT_EQ(pl::gxGetState().blendMode, pl::GX_BM_BLEND);
    EXPECT_EQ(pl::gxGetState().blendSource, pl::GX_BL_SRCALPHA);
    EXPECT_EQ(pl::gxGetState().blendDestination, pl::GX_BL_INVSRCALPHA);
    // GX state is global, so the blending set above would otherwise outlive this test.
    pl::gxResetState();
}

TEST_F(Graphics, NothingIsDrawnOrChangedWhileClosedAndNoIconShows)
{
    ASSERT_NO_FATAL_FAILURE(start());
    frame();
    setGameState();
    system->render();
    EXPECT_TRUE(pl::gxGetDraws().empty());
    EXPECT_EQ(pl::homeMenuGetRecord().draws, 0u);
    // A restore would force these two to 0 and GX_GM_1_0, so finding them untouched shows that
    // render() left the state alone.
    EXPECT_EQ(pl::gxGetState().indirectStages, 2) << "no restore ran";
    EXPECT_EQ(pl::gxGetState().copyGamma, pl::GX_GM_2_2);
}

TEST_F(Graphics, TheOpenMenuDrawsAndPutsTheRenderersStateBack)
{
    ASSERT_NO_FATAL_FAILURE(start());
    setGameState();
    pressHome();
    ASSERT_TRUE(system->isInSystemMenu());
    // This includes the logic operation, which setGameState set to GX_LO_COPY. It reads GX_LO_NOOP
    // only if opening the menu already ran a restore.
    expectGameStateBack(pl::gxGetState());

    // That earlier restore left its defaults behind, so the state is disturbed again to make the
    // checks below depend on render().
    setGameState();
    system->render();
    EXPECT_EQ(pl::homeMenuGetRecord().draws, 1u);
    EXPECT_TRUE(pl::gxGetDraws().empty()) << "the library draws, the menu itself does not";
    const pl::GxState& s = pl::gxGetState();
    expectGameStateBack(s);
    expectRendererDefaults(s);
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
}

TEST_F(Graphics, TheRefusedIconIsAFadingTexturedQuad)
{
    for (int aspect : {0, 1})
    {
        SCOPED_TRACE(aspect);
        kSystemMenu::destroy();
        pl::gxResetState();
        pl::setAspectRatioSetting(aspect);
        ASSERT_NO_FATAL_FAILURE(start());
        // With permission refused and the icon enabled, the press brings up the icon instead of
        // the menu.
        app.permit = false;
        system->enableDisabledIcon(true);
        pressHome();
        frame(0.125); // half faded in
        // Half of 255 is 127.5, cut to 127.
        const std::uint8_t alpha = menu->getIconAlpha();
        ASSERT_EQ(alpha, 127);

        setGameState();
        system->render();
        EXPECT_EQ(pl::homeMenuGetRecord().draws, 0u);
        ASSERT_EQ(pl::gxGetDraws().size(), 1u);
        const pl::GxDraw& d = pl::gxGetDraws()[0];
        EXPECT_EQ(d.primitive, pl::GX_QUADS);
        // The icon has a vertex format of its own, apart from formats 0 and 1 that the restore
        // rewrites.
        EXPECT_EQ(d.vtxFormat, 5u);
        ASSERT_EQ(d.vertices.size(), 4u);
        // Columns are x, y, s, t, going round from bottom left through top left. The quad is 56
        // units on each side. Because y grows upward, the upper edge at 188 takes t = 0, the
        // texture's first row.
        const std::int32_t corners[4][4] = {
            {-256, 132, 0, 1}, {-256, 188, 0, 0}, {-200, 188, 1, 0}, {-200, 132, 1, 1}};
        for (int v = 0; v < 4; ++v)
        {
            EXPECT_EQ(d.vertices[v].x, corners[v][0]) << v;
            EXPECT_EQ(d.vertices[v].y, corners[v][1]) << v;
            EXPECT_EQ(d.vertices[v].s, corners[v][2]) << v;
            EXPECT_EQ(d.vertices[v].t, corners[v][3]) << v;
        }

        // The state it was drawn in.
        const pl::GxState& s = d.state;
        EXPECT_EQ(std::vector<float>(s.viewport, s.viewport + 6),
                  (std::vector<float>{0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 1.0f}));
        EXPECT_EQ(std::vector<std::uint32_t>(s.scissor, s.scissor + 4),
                  (std::vector<std::uint32_t>{0, 0, 640, 480}));
        EXPECT_EQ(s.scissorOffset[0], 0);
        EXPECT_TRUE(s.colorUpdate);
        EXPECT_EQ(s.projectionType, pl::GX_ORTHOGRAPHIC);
        // The icon keeps its coordinates in both aspects, so its left edge at -256 lies 48 units
        // from the screen's edge with 304, and 160 with 416.
        const float halfWidth = aspect == 0 ? 304.0f : 416.0f;
        EXPECT_FLOAT_EQ(s.projection[0][0], 1.0f / halfWidth);
        EXPECT_FLOAT_EQ(s.projection[1][1], 1.0f / 228.0f) << "y grows upward";
        // GX stores -1 / (far - near) here and -far / (far - near) in the next element, so -1/500
        // and -1 mean a near plane of 0 and a far plane of 500.
        EXPECT_FLOAT_EQ(s.projection[2][2], -1.0f / 500.0f);
        EXPECT_FLOAT_EQ(s.projection[2][3], -1.0f);
        EXPECT_EQ(s.projection[0][3], 0.0f);
        EXPECT_EQ(s.cullMode, pl::GX_CULL_NONE);
        EXPECT_FALSE(s.zCompare);
        EXPECT_FALSE(s.zUpdate);
        EXPECT_EQ(s.blendMode, pl::GX_BM_BLEND);
        EXPECT_EQ(s.blendSource, pl::GX_BL_SRCALPHA);
        EXPECT_EQ(s.blendDestination, pl::GX_BL_INVSRCALPHA);
        EXPECT_EQ(s.currentMatrix, pl::GX_PNMTX3);
        EXPECT_EQ(s.positionMatrices[pl::GX_PNMTX3][0][0], 1.0f);
        EXPECT_EQ(s.positionMatrices[pl::GX_PNMTX3][2][2], 1.0f);
        EXPECT_EQ(s.positionMatrices[pl::GX_PNMTX3][0][3], 0.0f);
        EXPECT_EQ(s.vtxDesc[pl::GX_VA_POS], pl::GX_DIRECT);
        EXPECT_EQ(s.vtxDesc[pl::GX_VA_TEX0], pl::GX_DIRECT);
        EXPECT_EQ(s.vtxDesc[pl::GX_VA_CLR0], pl::GX_NONE);
        // No fraction bits: the integers are used whole, so s or t of 1 is the far edge of the
        // texture.
        EXPECT_EQ(s.vtxFormat[5][pl::GX_VA_POS], (pl::GxVtxAttrFormat{pl::GX_POS_XY, pl::GX_S16, 0}));
        EXPECT_EQ(s.vtxFormat[5][pl::GX_VA_TEX0], (pl::GxVtxAttrFormat{pl::GX_TEX_ST, pl::GX_S16, 0}));
        EXPECT_EQ(s.channels, 1);
        EXPECT_FALSE(s.channelControls[pl::GX_COLOR0].lighting);
        // The vertices carry no colour, which does no harm because the single TEV stage takes its
        // inputs from the texture and a register only.
        EXPECT_EQ(s.channelControls[pl::GX_COLOR0].materialSource, pl::GX_SRC_VTX);
        EXPECT_EQ(s.texGens, 1);
        EXPECT_EQ(s.texCoordGens[pl::GX_TEXCOORD0].source, pl::GX_TG_TEX0);
        EXPECT_EQ(s.texCoordGens[pl::GX_TEXCOORD0].matrix, pl::GX_IDENTITY);
        EXPECT_EQ(s.tevStages, 1);
        EXPECT_EQ(s.tev[0].texMap, pl::GX_TEXMAP0);
        // A stage computes d + (1 - c) * a + c * b. With only d set, the texture colour passes
        // through unchanged.
        EXPECT_EQ(
            std::vector<std::uint32_t>(s.tev[0].colorIn, s.tev[0].colorIn + 4),
            (std::vector<std::uint32_t>{pl::GX_CC_ZERO, pl::GX_CC_ZERO, pl::GX_CC_ZERO, pl::GX_CC_TEXC}));
        // By the same formula this gives texture alpha times register alpha, so the register fades
        // the whole icon: at 127 a fully opaque texel comes out about half transparent.
        EXPECT_EQ(std::vector<std::uint32_t>(s.tev[0].alphaIn, s.tev[0].alphaIn + 4),
                  (std::vector<std::uint32_t>{pl::GX_CA_ZERO, pl::GX_CA_TEXA, pl::GX_CA_A0, pl::GX_CA_ZERO}));
        EXPECT_EQ(s.tevRegisters[pl::GX_TEVREG0], (pl::GxColor{255, 255, 255, alpha}));
        ASSERT_TRUE(s.texMapsLoaded & 1u);
        EXPECT_EQ(s.texMaps[pl::GX_TEXMAP0].width, 8u);
        EXPECT_EQ(s.texMaps[pl::GX_TEXMAP0].height, 8u);
        // An I8 texel supplies its intensity as alpha too, so dark texels are also the more
        // transparent ones.
        EXPECT_EQ(s.texMaps[pl::GX_TEXMAP0].format, pl::TPL_FORMAT_I8);
        ASSERT_NE(s.texMaps[pl::GX_TEXMAP0].data, nullptr);
        EXPECT_EQ(static_cast<const std::uint8_t*>(s.texMaps[pl::GX_TEXMAP0].data)[5], 5)
            << "the palette's texels";

        expectGameStateBack(pl::gxGetState());
        expectRendererDefaults(pl::gxGetState());
        EXPECT_EQ(pl::gxGetErrorCount(), 0u);
    }
}

TEST_F(Graphics, TheIconFollowsItsAlphaAndStopsWhenHidden)
{
    ASSERT_NO_FATAL_FAILURE(start());
    app.permit = false;
    system->enableDisabledIcon(true);
    pressHome();
    // Shown, turning to fade out, half faded out, hidden.
    const double times[] = {0.5, 0.8125, 0.0625, 0.25};
    // -1 marks the step where no draw is expected; the others are compared with the register's
    // alpha.
    const int alphas[] = {255, 255, 127, -1};
    for (int i = 0; i < 4; ++i)
    {
        frame(times[i]);
        // Recorded draws pile up, so without this the second pass would find two and fail the
        // count of one.
        pl::gxClearDraws();
        system->render();
        if (alphas[i] < 0)
        {
            EXPECT_TRUE(pl::gxGetDraws().empty());
            continue;
        }
        ASSERT_EQ(pl::gxGetDraws().size(), 1u);
        EXPECT_EQ(pl::gxGetDraws()[0].state.tevRegisters[pl::GX_TEVREG0].a, alphas[i]);
    }
}
