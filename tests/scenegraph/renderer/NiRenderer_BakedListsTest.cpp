// Baked display lists: which geometry is baked, the fixed-point forms of
// its positions, normals and texture coordinates, and what the data keeps
// afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "NiRenderer_TestSupport.h"
#include "main/NiMain_RenderTestObjects.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/System/plSystem_Interrupts.h"
#include "platform/Video/plVideo_Sim.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/renderer/NiRenderer_NGCGeometryData.h"
#include "scenegraph/renderer/NiRenderer_NGCRenderer.h"

namespace
{

class NiBakedLists : public NiNGCRendererFixture
{
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before Init is called on it.
        NiNGCRendererFixture::SetUp();
        Init();
    }
    // One triangle at the given corners, static, with the compression flags.
    NiTriShape* Triangle(NiPoint3 a, NiPoint3 b, NiPoint3 c, std::uint8_t compress, NiPoint2* uv = nullptr,
                         std::uint16_t sets = 0)
    {
        auto* data = new NiTriShapeData(3, Array<NiPoint3>({a, b, c}),
                                        Array<NiPoint3>({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}), nullptr, uv, sets,
                                        0, 1, Array<std::uint16_t>({0, 1, 2}));
        // Only static data is baked, so this is what makes the shape a candidate; a test that
        // wants a refusal changes it afterwards.
        data->SetConsistency(NiGeometryData::STATIC);
        data->SetCompressFlags(compress);
        NiPointer<NiTriShape> shape = new NiTriShape(data);
        // Draw passes these states to the renderer, and the bump test adds its texturing property
        // to the first of them.
        shape->SetPropertyState(new NiPropertyState());
        shape->SetEffectState(new NiDynamicEffectState());
        shape->Update(0.0f);
        // The list holds a reference for as long as the fixture keeps it, so the plain pointer
        // returned stays valid after the local one is gone.
        shapes.push_back(NiPointer<NiGeometry>(shape));
        return shape;
    }
    static NiNGCGeometryData* CompanionOf(NiGeometry* g)
    {
        // Gives null for a shape whose data has no renderer data, as when baking was refused, so
        // call it after a successful PrecacheGeometry.
        return static_cast<NiNGCGeometryData*>(g->GetModelData()->GetRendererData());
    }
    // Draws the shape in a frame and answers what was drawn.
    std::vector<pl::GxDraw> Draw(NiTriShape* shape)
    {
        renderer->BeginFrame();
        renderer->BeginUsingDefaultRenderTargetGroup(7);
        // Cleared once the frame and its target are open, so that only the shape's own draws are
        // counted.
        pl::gxClearDraws();
        pl::gxClearCallLog();
        renderer->SetCurrentStates(shape->GetCurrentPropertyState(), shape->GetCurrentEffectState());
        renderer->RenderShape(shape);
        // Copied before the frame is ended and displayed, so nothing those calls do can change the
        // result.
        std::vector<pl::GxDraw> draws = pl::gxGetDraws();
        renderer->EndUsingRenderTargetGroup();
        renderer->EndFrame();
        renderer->DisplayFrame();
        return draws;
    }
};

TEST_F(NiBakedLists, PositionsTakeAsManyFractionBitsAsTheirLargestValueLeaves)
{
    struct Row
    {
        float largest;
        std::uint8_t fraction; // 255: floats
        std::int32_t sent;     // what the list carries for the largest value
    };
    // A signed 16-bit value has 15 bits besides its sign, and what the integer part does not need
    // goes to the fraction. 1000 needs 10, which leaves 5: 1000 x 32 = 32000. 0.75 needs none:
    // 0.75 x 32768 = 24576. 1.0 would become 32768 with 15 fraction bits, one more than fits, so
    // it takes 14 and becomes 16384.
    const Row rows[] = {
        {1024.0f, 255, 1024},  // beyond 1023: floats
        {1000.0f, 5, 32000},   // 10 integer bits
        {0.75f, 15, 24576},    // no integer bits
        {1.0f, 14, 16384},     // one integer bit
        {-1000.0f, 5, -32000}, // magnitude counts
    };
    for (const Row& row : rows)
    {
        // Flag 0x10 asks for compressed positions. The tested value comes first, so it is read
        // back as x of vertex 0.
        NiTriShape* shape = Triangle({row.largest, 0, 0}, {0, 0.5f, 0}, {0, 0, 0}, 0x10);
        ASSERT_TRUE(renderer->PrecacheGeometry(shape, 0, 0, 0)) << row.largest;
        NiNGCGeometryData* companion = CompanionOf(shape);
        // Positions that do not fit are still baked, as floats; only the quantisation bit below
        // tells the two cases apart.
        EXPECT_TRUE(companion->m_bBaked);
        EXPECT_EQ(companion->m_ucPositionFractionBits, row.fraction) << row.largest;
        EXPECT_EQ((companion->m_ucQuantisation & 0x10) != 0, row.fraction != 255) << row.largest;
        const std::vector<pl::GxDraw> draws = Draw(shape);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].vertices[0].x, row.sent) << row.largest;
        EXPECT_EQ(draws[0].state.vtxDesc[pl::GX_VA_POS], pl::GX_DIRECT);
        EXPECT_EQ(draws[0].state.vtxFormat[0][pl::GX_VA_POS].type,
                  row.fraction == 255 ? pl::GX_F32 : pl::GX_S16);
        EXPECT_EQ(draws[0].state.vtxFormat[0][pl::GX_VA_POS].fraction,
                  row.fraction == 255 ? 0 : row.fraction);
    }
    // The simulated graphics layer counts errors, so zero means that it had none to report for any
    // row.
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
}

TEST_F(NiBakedLists, TextureSetsAreCentredWhenMaskedAndKeptFloatWhenTheyWouldNotFit)
{
    // Set 0 spans 3.2 to 4.6 (centre 3.9: moved by 3); set 1 is the same but
    // unmasked; set 2 spans 0 to 20 (moved by 10, still beyond 8: floats).
    NiPoint2* uv = Array<NiPoint2>({{3.2f, 3.2f},
                                    {4.6f, 4.0f},
                                    {4.0f, 4.6f},
                                    {3.2f, 3.2f},
                                    {4.6f, 4.0f},
                                    {4.0f, 4.6f},
                                    {0.0f, 0.0f},
                                    {20.0f, 1.0f},
                                    {1.0f, 1.0f}});
    // Flag 0x04 asks for compressed texture coordinates only, so positions and normals stay
    // floats. The coordinates are stored set after set, three per set.
    NiTriShape* shape = Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0x04, uv, 3);
    // The mask 0x5 is binary 101: sets 0 and 2 may be moved towards the origin, set 1 may not. The
    // shift is a whole number, so a repeating texture looks the same.
    ASSERT_TRUE(renderer->PrecacheGeometry(shape, 0x5, 0, 0));
    NiNGCGeometryData* companion = CompanionOf(shape);
    // One bit per set: 0x4 is set 2. Moved by 10 it still spans -10 to 10, while 12 fraction bits
    // reach just below 8 (32767 / 4096).
    EXPECT_EQ(companion->m_ucFloatTextureSets, 0x4);
    EXPECT_NE(companion->m_ucQuantisation & 0x04, 0);

    // The draw record keeps set 0's values: 0.2 and 1.6 in 12 fraction bits.
    const std::vector<pl::GxDraw> draws = Draw(shape);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].vertices[0].s, 819);  // (3.2 - 3) x 4096
    EXPECT_EQ(draws[0].vertices[1].s, 6554); // (4.6 - 3) x 4096, rounded
    EXPECT_EQ(draws[0].vertices[0].t, 819);
    const pl::GxState& state = draws[0].state;
    EXPECT_EQ(state.vtxFormat[0][pl::GX_VA_TEX0].type, pl::GX_S16);
    EXPECT_EQ(state.vtxFormat[0][pl::GX_VA_TEX0].fraction, 12);
    // Set 1 is compressed although it was not moved, since its largest value, 4.6, fits as it is.
    EXPECT_EQ(state.vtxFormat[0][pl::GX_VA_TEX0 + 1].type, pl::GX_S16);
    EXPECT_EQ(state.vtxFormat[0][pl::GX_VA_TEX0 + 2].type, pl::GX_F32);
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);

    // The list's bytes for the first vertex: the command and count (3),
    // position and normal as floats (12 each), then set 0 as 0.2 x 4096 =
    // 0x0333 twice and set 1, unmoved, as 3.2 x 4096 = 0x3333.
    const std::uint8_t* list = companion->m_kLists.m_apucList[0];
    EXPECT_EQ(list[0], 0x90);
    const std::uint8_t* set0 = list + 3 + 12 + 12;
    // Values are stored high byte first: 819 is 0x0333, so 0x03 comes before 0x33.
    EXPECT_EQ(set0[0], 0x03);
    EXPECT_EQ(set0[1], 0x33);
    // Set 0 takes two 16-bit values, so set 1 starts four bytes later.
    EXPECT_EQ(set0[4], 0x33);
    EXPECT_EQ(set0[5], 0x33);
}

TEST_F(NiBakedLists, OnlyStaticUnskinnedGeometryWithoutBumpOrEnvironmentIsBaked)
{
    NiTriShape* dynamic = Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0);
    // Overrides the STATIC that Triangle set. Each of the three shapes differs from a bakeable one
    // in one respect only.
    dynamic->GetModelData()->SetConsistency(NiGeometryData::MUTABLE);
    NiTriShape* skinned = Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0);
    // The object is only a TestGeometry, so it is the presence of a skin instance that counts and
    // not its contents.
    skinned->SetSkinInstance(new TestGeometry());
    NiTriShape* bumped = Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0);
    NiPointer<NiTexturingProperty> texturing = new NiTexturingProperty();
    texturing->SetMap(NiTexturingProperty::BUMP_INDEX, new NiTexturingProperty::BumpMap());
    bumped->GetCurrentPropertyState()->SetProperty(texturing);
    for (NiTriShape* shape : {dynamic, skinned, bumped})
    {
        EXPECT_FALSE(renderer->PrecacheGeometry(shape, 0, 0, 0));
        // A refusal must leave the data as it was: no companion attached and the index list still
        // there, although no keep flag asks for it.
        EXPECT_EQ(shape->GetModelData()->GetRendererData(), nullptr);
        EXPECT_NE(shape->GetShapeData()->GetTriList(), nullptr);
    }
}

TEST_F(NiBakedLists, KeepFlagsDecideWhatTheDataKeeps)
{
    struct Row
    {
        std::uint8_t keep;
        bool positions, normals, indices;
    };
    // In these rows 0x03 keeps positions and normals and 0x10 keeps the indices; with no flag all
    // three are given up.
    const Row rows[] = {{0x00, false, false, false}, {0x10, false, false, true}, {0x03, true, true, false}};
    for (const Row& row : rows)
    {
        NiTriShape* shape = Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0);
        NiTriShapeData* data = shape->GetShapeData();
        // Must come before PrecacheGeometry, because baking is the step that gives the arrays up.
        data->SetKeepFlags(row.keep);
        ASSERT_TRUE(renderer->PrecacheGeometry(shape, 0, 0, 0));
        EXPECT_EQ(data->GetVertices() != nullptr, row.positions) << int(row.keep);
        EXPECT_EQ(data->GetNormals() != nullptr, row.normals) << int(row.keep);
        EXPECT_EQ(data->GetTriList() != nullptr, row.indices) << int(row.keep);
        // The vertex count goes with the positions: it is 0 in the second row even though the
        // indices are kept.
        EXPECT_EQ(data->GetVertexCount(), row.positions ? 3 : 0) << int(row.keep);
        // Still drawn, from its list alone.
        const std::vector<pl::GxDraw> draws = Draw(shape);
        ASSERT_EQ(draws.size(), 1u) << int(row.keep);
        EXPECT_EQ(draws[0].vertices.size(), 3u);
        // The second corner is (1, 0, 0), and without compression flags the list carries it
        // unscaled.
        EXPECT_EQ(draws[0].vertices[1].x, 1);
    }
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
}

} // namespace
