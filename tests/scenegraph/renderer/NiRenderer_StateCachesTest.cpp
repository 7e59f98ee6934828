// The console renderer's render-state caches: each sends the graphics
// processor a call only when the value changes, with the blend, compare and
// cull numbers of the processor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NiTestSupport.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_DitherProperty.h"
#include "scenegraph/main/NiMain_FogProperty.h"
#include "scenegraph/main/NiMain_StencilProperty.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"
#include "scenegraph/renderer/NiRenderer_NGCAlphaState.h"
#include "scenegraph/renderer/NiRenderer_NGCFogState.h"
#include "scenegraph/renderer/NiRenderer_NGCSimpleStates.h"
#include "scenegraph/renderer/NiRenderer_NGCZBufferState.h"

namespace
{

class NiStateCaches : public NiStartup
{
protected:
    void SetUp() override
    {
        NiStartup::SetUp();
        pl::gxResetState();
    }
    static std::vector<std::string> Log()
    {
        std::vector<std::string> log = pl::gxGetCallLog();
        pl::gxClearCallLog();
        return log;
    }
    using Calls = std::vector<std::string>;
};

TEST_F(NiStateCaches, BlendModeIsSentOnlyWhenItChanges)
{
    NiNGCAlphaState cache;
    NiPointer<NiAlphaProperty> blend = new NiAlphaProperty();
    // Blending on, source alpha (6) over inverse source alpha (7).
    blend->SetFlags(1 | (6 << 1) | (7 << 5));
    NiPointer<NiAlphaProperty> off = new NiAlphaProperty();
    off->SetFlags(0);

    cache.SetState(off); // already off: nothing
    cache.SetState(blend);
    cache.SetState(blend);
    EXPECT_EQ(Log(), Calls({"GXSetBlendMode(1, 4, 5, 5)"}));

    // Off keeps the factors; restoring sends them with blending off.
    cache.SetState(off);
    cache.RestoreState();
    EXPECT_EQ(Log(), Calls({"GXSetBlendMode(0, 4, 5, 5)", "GXSetBlendMode(0, 4, 5, 5)"}));
    EXPECT_EQ(cache.m_uiSrcBlend, 4u);
    EXPECT_EQ(cache.m_uiDestBlend, 5u);
}

TEST_F(NiStateCaches, EveryBlendFunctionHasItsFactor)
{
    // Function of the property -> processor factor: one, zero, source colour,
    // inverse source colour, destination colour (the other operand: 2),
    // inverse destination colour (3), source alpha, inverse source alpha,
    // destination alpha, inverse destination alpha, saturated alpha (2).
    const std::uint32_t expected[11] = {1, 0, 2, 3, 2, 3, 4, 5, 6, 7, 2};
    for (std::uint16_t f = 0; f < 11; ++f)
    {
        NiNGCAlphaState cache;
        NiPointer<NiAlphaProperty> p = new NiAlphaProperty();
        // As source with destination zero, and as destination with source one.
        p->SetFlags(static_cast<std::uint16_t>(1 | (f << 1) | (1 << 5)));
        cache.SetState(p);
        EXPECT_EQ(cache.m_uiSrcBlend, expected[f]) << "function " << f;
        p->SetFlags(static_cast<std::uint16_t>(1 | (0 << 1) | (f << 5)));
        cache.SetState(p);
        EXPECT_EQ(cache.m_uiDestBlend, expected[f]) << "function " << f;
    }
}

TEST_F(NiStateCaches, ScreenTextureBlendingIsSetOnce)
{
    NiNGCAlphaState cache;
    cache.SetSrcAlphaInvSrcAlpha();
    cache.SetSrcAlphaInvSrcAlpha();
    EXPECT_EQ(Log(),
              Calls({"GXSetBlendMode(1, 4, 5, 5)", "GXSetAlphaCompare(7, 0, 0, 7, 0)", "GXSetZCompLoc(0)"}));
}

TEST_F(NiStateCaches, DepthModeFollowsTheZBufferProperty)
{
    struct Row
    {
        std::uint16_t flags;
        const char* call; // null: nothing sent
    };
    // The cache starts as the renderer makes it: test and write off, less-or-equal.
    const Row rows[] = {
        {0x0002 | (3 << 2), nullptr},               // test off, write on: write off too, as cached
        {0x0003 | (3 << 2), "GXSetZMode(1, 3, 1)"}, // both on, less-or-equal
        {0x0003 | (3 << 2), nullptr},               // the same again
        {0x0001 | (0 << 2), "GXSetZMode(1, 7, 0)"}, // function 0 (always) compares always
        {0x0001 | (7 << 2), "GXSetZMode(1, 0, 0)"}, // function 7 (never) compares never
        {0x0002 | (7 << 2), "GXSetZMode(0, 0, 0)"}, // write without test writes nothing
    };
    NiNGCZBufferState cache(true);
    NiPointer<NiZBufferProperty> p = new NiZBufferProperty();
    for (const Row& row : rows)
    {
        p->SetFlags(row.flags);
        cache.SetState(p);
        EXPECT_EQ(Log(), row.call ? Calls({row.call}) : Calls()) << "flags " << row.flags;
    }
    cache.SetZBufferOff(); // already off
    EXPECT_TRUE(Log().empty());
}

TEST_F(NiStateCaches, FogRunsLinearlyFromTheDepthToFar)
{
    NiNGCFogState cache;
    NiPointer<NiFogProperty> fog = new NiFogProperty();
    fog->SetFog(false);
    cache.SetState(fog, 1.0f, 101.0f); // off while off: nothing
    EXPECT_TRUE(Log().empty());

    fog->SetFog(true);
    fog->SetDepth(0.25f);
    fog->SetFogColor(NiColor(1.0f, 0.2f, 2.0f));
    cache.SetState(fog, 1.0f, 101.0f);
    cache.SetState(fog, 1.0f, 101.0f); // unchanged
    EXPECT_EQ(Log(), Calls({"GXSetFog(2, 76, 101, 1, 101, 255, 51, 255, 0)"}));

    fog->SetFogColor(NiColor(0.0f, -1.0f, 0.5f));
    cache.SetState(fog, 1.0f, 101.0f);
    cache.SetState(fog, 1.0f, 201.0f); // a new far moves start and end
    EXPECT_EQ(Log(), Calls({"GXSetFog(2, 76, 101, 1, 101, 0, 0, 127, 0)",
                            "GXSetFog(2, 151, 201, 1, 201, 0, 0, 127, 0)"}));

    fog->SetFog(false);
    cache.SetState(fog, 1.0f, 201.0f);
    cache.SetFogOff(); // already off
    EXPECT_EQ(Log(), Calls({"GXSetFog(0, 151, 201, 1, 201, 0, 0, 127, 0)"}));
}

TEST_F(NiStateCaches, CullModeFollowsTheDrawMode)
{
    NiNGCStencilState cache;
    NiPointer<NiStencilProperty> p = new NiStencilProperty();
    const struct
    {
        std::uint16_t mode;
        const char* call;
    } rows[] = {// The cache compares draw modes: 0 and 1 both cull front faces.
                {0, nullptr},
                {1, "GXSetCullMode(1)"},
                {1, nullptr},
                {0, "GXSetCullMode(1)"},
                {3, "GXSetCullMode(0)"},
                {2, "GXSetCullMode(2)"}};
    for (const auto& row : rows)
    {
        p->SetFlags(static_cast<std::uint16_t>(row.mode << 10));
        cache.SetState(p);
        EXPECT_EQ(Log(), row.call ? Calls({row.call}) : Calls()) << "draw mode " << row.mode;
    }
}

TEST_F(NiStateCaches, DitherAndAlphaTest)
{
    NiNGCDitherState dither;
    NiPointer<NiDitherProperty> d = new NiDitherProperty();
    d->SetFlags(0);
    dither.SetState(d);
    d->SetFlags(1);
    dither.SetState(d);
    dither.SetState(d);
    dither.SetDitherOff();
    dither.SetDitherOff();
    EXPECT_EQ(Log(), Calls({"GXSetDither(1)", "GXSetDither(0)"}));

    // The alpha test is sent for every object; depth is compared before
    // texturing only when nothing blends or tests alpha.
    NiNGCTextureState texture;
    NiPropertyState state;
    NiPointer<NiAlphaProperty> a = new NiAlphaProperty();
    state.SetProperty(a);
    a->SetFlags(0x0200 | (4 << 10)); // test greater
    a->SetTestRef(128);
    texture.SetState(&state, 0);
    a->SetFlags(0);
    texture.SetState(&state, 0);
    a->SetFlags(1);
    texture.SetState(&state, 0);
    EXPECT_EQ(Log(), Calls({"GXSetAlphaCompare(4, 128, 0, 7, 0)", "GXSetZCompLoc(0)",
                            "GXSetAlphaCompare(7, 0, 0, 7, 0)", "GXSetZCompLoc(1)",
                            "GXSetAlphaCompare(7, 0, 0, 7, 0)", "GXSetZCompLoc(0)"}));
}

} // namespace
