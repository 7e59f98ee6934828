// The texture environment a draw gets: stages, inputs, coordinates and
// bound textures as the recording host layer holds them afterwards.
#include <vector>

#include "NiRenderer_TextureSupport.h"
#include "scenegraph/main/NiMain_DirectionalLight.h"
#include "scenegraph/main/NiMain_TextureEffect.h"
#include "scenegraph/main/NiMain_TextureTransform.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/renderer/NiRenderer_NGCLightState.h"
#include "scenegraph/renderer/NiRenderer_NGCTexturePipeline.h"

namespace
{

using In = std::vector<std::uint32_t>;
using TP = NiTexturingProperty;

// GX colour inputs: previous 0, register 0 colour 2, texture 8 / alpha 9,
// rasterised 10, one 12, constant 14, zero 15. Alpha inputs: previous 0,
// register 0 1, texture 4, rasterised 5, zero 7.
In ColourIn(const pl::GxTevStage& s)
{
    // A GX stage computes d plus or minus ((1 - c) x a + c x b), with the four inputs stored in
    // the order a, b, c, d. So {10, 8, 9, 15} blends from the rasterised colour to the texture by
    // the texture's alpha and adds zero. Copying the array into a vector lets one EXPECT_EQ
    // compare the four inputs together.
    return In(s.colorIn, s.colorIn + 4);
}
// The same a, b, c, d order holds for alpha, but the codes differ: zero is 7 here and 15 among the
// colours, so the two helpers' results can't be swapped.
In AlphaIn(const pl::GxTevStage& s)
{
    return In(s.alphaIn, s.alphaIn + 4);
}

// Put and Effect fill the property and the effect list, Run hands both to the pipeline, and the
// tests then read what the host layer recorded. Settings pile up between runs in one test, so a
// test removes what the next run must not see.
class NiTexturePipelineTest : public NiNGCTextureFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the scene objects below are made on top of what it
        // sets up. The property is attached to the state once, and maps put into it later reach
        // the next Run without attaching it again.
        NiNGCTextureFixture::SetUp();
        Init();
        property = new NiTexturingProperty();
        state = new NiPropertyState();
        state->SetProperty(property);
        effects = new NiDynamicEffectState();
    }
    void TearDown() override
    {
        // These members would otherwise live until the fixture's destructor, which runs after the
        // base TearDown, so their references are dropped here first.
        state = nullptr;
        property = nullptr;
        effects = nullptr;
        kept.clear();
        NiNGCTextureFixture::TearDown();
    }
    // Fills one slot of the shared property, replacing the map that was there. Without a given
    // texture it makes a new one through Plain, so two slots filled this way never share a
    // texture. The bump slot gets the derived BumpMap type.
    TP::Map* Put(unsigned int slot, unsigned int set = 0, NiTexture* texture = nullptr)
    {
        TP::Map* map = slot == TP::BUMP_INDEX ? new TP::BumpMap() : new TP::Map();
        map->SetTexture(texture ? texture : Plain());
        map->SetTextureIndex(set);
        property->SetMap(slot, map);
        return map;
    }
    // Adds an effect with a texture of its own. The reference in kept holds the effect whatever
    // the list does with it. The order of calls matters to the shadow tests, where the second
    // shadow of a pair is added straight after the first.
    NiTextureEffect* Effect(std::uint32_t type, std::uint32_t coords = NiTextureEffect::WORLD_PARALLEL)
    {
        NiTextureEffect* effect = new NiTextureEffect();
        kept.push_back(effect);
        effect->SetTextureType(type);
        effect->SetTextureCoordGen(coords);
        effect->SetEffectTexture(Plain());
        EXPECT_TRUE(effects->AddEffect(effect));
        return effect;
    }
    // Runs the pipeline once and returns a reference to the recording layer's state, not a copy.
    // Check one run's values before starting the next, because the earlier reference may then show
    // the later draw.
    const pl::GxState& Run(unsigned int sets = 1)
    {
        // An identity rotation with no translation, so world and view coordinates are the same and
        // the camera adds nothing to the generated coordinates.
        const float view[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        Pipeline()->SetState(renderer, state, effects, view, sets);
        return pl::gxGetState();
    }
    NiNGCTexturePipeline* Pipeline() { return renderer->GetTexturePipeline(); }
    // Needs a texture that already has renderer data of the console type, since Data returns null
    // otherwise and the result is used directly. The test calls it after Run.
    static const std::uint8_t* Texels(NiTexture* texture)
    {
        NiNGCTextureData::Descriptor d;
        Data(texture)->GetDescriptor(d);
        return d.texels;
    }

    NiPointer<NiTexturingProperty> property;
    NiPointer<NiPropertyState> state;
    NiPointer<NiDynamicEffectState> effects;
    std::vector<NiPointer<NiTextureEffect>> kept;
};

TEST_F(NiTexturePipelineTest, TheBaseInEachApplyModeAndTheUntexturedStage)
{
    struct Case
    {
        const char* name;
        bool base;
        TP::ApplyMode mode;
        In colour, alpha;
    } cases[] = {
        {"untextured", false, TP::APPLY_MODULATE, {15, 15, 15, 10}, {7, 7, 7, 5}},
        {"replace", true, TP::APPLY_REPLACE, {15, 15, 15, 8}, {7, 7, 7, 4}},
        {"decal", true, TP::APPLY_DECAL, {10, 8, 9, 15}, {7, 7, 7, 0}},
        {"modulate", true, TP::APPLY_MODULATE, {15, 8, 10, 15}, {7, 4, 5, 7}},
        {"hilight", true, TP::APPLY_HILIGHT, {15, 8, 10, 15}, {7, 4, 5, 7}},
    };
    for (const Case& c : cases)
    {
        // Clears the map of the previous row, so the untextured case starts without a base and the
        // rows don't depend on one another.
        property->SetMap(TP::BASE_INDEX, nullptr);
        NiTexture* texture = c.base ? Put(TP::BASE_INDEX)->GetTexture() : nullptr;
        property->SetApplyMode(c.mode);
        const pl::GxState& gx = Run();
        EXPECT_EQ(gx.tevStages, 1u) << c.name;
        EXPECT_EQ(ColourIn(gx.tev[0]), c.colour) << c.name;
        EXPECT_EQ(AlphaIn(gx.tev[0]), c.alpha) << c.name;
        EXPECT_EQ(gx.tev[0].colorOut, pl::GX_TEVPREV) << c.name;
        EXPECT_EQ(gx.tev[0].channel, pl::GX_COLOR0A0) << c.name;
        EXPECT_EQ(gx.texGens, c.base ? 1u : 0u) << c.name;
        // A draw without textures still takes one stage, which passes the rasterised colour
        // through input d. It has a null coordinate because it samples nothing.
        if (!c.base)
        {
            EXPECT_EQ(gx.tev[0].texCoord, pl::GX_TEXCOORD_NULL);
            continue;
        }
        EXPECT_EQ(gx.tev[0].texCoord, 0u) << c.name;
        EXPECT_EQ(gx.tev[0].texMap, 0u) << c.name;
        EXPECT_EQ(gx.texCoordGens[0].source, pl::GX_TG_TEX0) << c.name;
        EXPECT_EQ(gx.texCoordGens[0].matrix, pl::GX_IDENTITY) << c.name;
        // Comparing addresses shows that this very texture was bound. Plain textures are all black
        // and 8 x 8, so their contents or size couldn't tell them apart.
        EXPECT_EQ(gx.texMaps[0].data, static_cast<const void*>(Texels(texture))) << c.name;
        EXPECT_EQ(gx.texMaps[0].format, pl::GX_TF_RGBA8) << c.name;
        EXPECT_EQ(gx.texMaps[0].wrapS, pl::GX_REPEAT) << c.name;
    }
    EXPECT_FALSE(Pipeline()->GetEmbossBump());
    EXPECT_FALSE(Pipeline()->GetEnvironmentSphere());
}

TEST_F(NiTexturePipelineTest, AMapWithATransformGoesThroughATextureMatrix)
{
    TP::Map* base = Put(TP::BASE_INDEX);
    NiTextureTransform* transform = new NiTextureTransform(NiPoint2(0.25f, 0.5f));
    base->SetTextureTransform(transform);
    const pl::GxState& gx = Run();
    EXPECT_EQ(gx.texCoordGens[0].matrix, pl::GX_TEXMTX0);
    const NiMatrix3& m = transform->GetMatrix();
    for (int r = 0; r < 2; ++r)
    {
        // The two rows of the 3 x 3 matrix fill the first three columns. Its translation sits in
        // the third, where the coordinate input carries a 1, so the fourth column must stay zero
        // or it would shift the result again.
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(gx.textureMatrices[pl::GX_TEXMTX0][r][c], m.GetEntry(r, c));
        EXPECT_EQ(gx.textureMatrices[pl::GX_TEXMTX0][r][3], 0.0f);
    }
    // The translation reaches the matrix (u moves by a quarter).
    EXPECT_NE(m.GetEntry(0, 2), 0.0f);
}

TEST_F(NiTexturePipelineTest, DetailAndProjectedLightsWorkOnRegisterZero)
{
    // Base plus detail: base into register 0, detail 2 x texture x register 0.
    Put(TP::BASE_INDEX);
    Put(TP::DETAIL_INDEX);
    {
        const pl::GxState& gx = Run();
        ASSERT_EQ(gx.tevStages, 2u);
        EXPECT_EQ(gx.tev[0].colorOut, pl::GX_TEVREG0);
        // Texture times register 0, then doubled by the scale below: a detail texel of 0.5 leaves
        // the base as it was, since 0.5 x base x 2 = base. The alpha inputs pass register 0's
        // alpha on, so the base's alpha reaches the output.
        EXPECT_EQ(ColourIn(gx.tev[1]), (In{15, 8, 2, 15}));
        EXPECT_EQ(AlphaIn(gx.tev[1]), (In{7, 7, 7, 1}));
        EXPECT_EQ(gx.tev[1].colorScale, 1u); // times 2
        EXPECT_EQ(gx.tev[1].colorOut, pl::GX_TEVPREV);
    }
    // Base plus two projected lights: previous = light1 x register 0, then
    // previous += light2 x register 0.
    property->SetMap(TP::DETAIL_INDEX, nullptr);
    Effect(NiTextureEffect::PROJECTED_LIGHT);
    Effect(NiTextureEffect::PROJECTED_LIGHT, NiTextureEffect::WORLD_PERSPECTIVE);
    const pl::GxState& gx = Run();
    ASSERT_EQ(gx.tevStages, 3u);
    EXPECT_EQ(gx.tev[0].colorOut, pl::GX_TEVREG0);
    EXPECT_EQ(ColourIn(gx.tev[1]), (In{15, 8, 2, 15}));
    // Input d is now previous, so the lights add up while the base waits unchanged in register 0.
    // With a base of 0.5 and lights of 0.4 and 0.6, stage 1 leaves 0.2 and stage 2 adds 0.3,
    // giving 0.5.
    EXPECT_EQ(ColourIn(gx.tev[2]), (In{15, 8, 2, 0}));
    EXPECT_EQ(gx.tev[2].colorOut, pl::GX_TEVPREV);
    // Lights project positions: the first through a 2x4 matrix, the
    // perspective one through a 3x4, each in its own texture matrix.
    EXPECT_EQ(gx.texGens, 3u);
    EXPECT_EQ(gx.texCoordGens[1].source, pl::GX_TG_POS);
    EXPECT_EQ(gx.texCoordGens[1].function, pl::GX_TG_MTX2x4);
    EXPECT_EQ(gx.texCoordGens[1].matrix, pl::GX_TEXMTX0);
    // The third row of a 3x4 matrix yields the divisor that perspective needs; the parallel light
    // does without it.
    EXPECT_EQ(gx.texCoordGens[2].function, pl::GX_TG_MTX3x4);
    // GX numbers texture matrices by row and each takes three, so the second begins at + 3. The
    // base uses the identity and takes none.
    EXPECT_EQ(gx.texCoordGens[2].matrix, pl::GX_TEXMTX0 + 3);
}

TEST_F(NiTexturePipelineTest, MapSetsAreClampedToTheGeometrysSets)
{
    Put(TP::BASE_INDEX);
    Put(TP::DECAL_BASE, 7);
    const pl::GxState& gx = Run(5);
    ASSERT_EQ(gx.tevStages, 2u);
    // The decal asks for set 7, but five sets run from 0 to 4, so it falls back to the last one.
    EXPECT_EQ(gx.texCoordGens[1].source, pl::GX_TG_TEX0 + 4);
    EXPECT_EQ(ColourIn(gx.tev[1]), (In{0, 8, 9, 15})); // towards the decal by its alpha

    // No sets at all: nothing is sampled.
    const pl::GxState& none = Run(0);
    // With zero sets there is no last set to fall back to, so base and decal are both dropped and
    // the draw becomes the untextured stage.
    EXPECT_EQ(none.tevStages, 1u);
    EXPECT_EQ(none.texGens, 0u);
    EXPECT_EQ(ColourIn(none.tev[0]), (In{15, 15, 15, 10}));
}

TEST_F(NiTexturePipelineTest, SixteenStagesEndTheProgram)
{
    // Base, eight projected lights and seven decals fill the sixteen stages;
    // the projected shadow and the fog map after them are not drawn. Only
    // eight textures get coordinates.
    Put(TP::BASE_INDEX);
    for (unsigned int i = 0; i < 7; ++i)
        Put(TP::DECAL_BASE + i);
    for (int i = 0; i < 8; ++i)
        Effect(NiTextureEffect::PROJECTED_LIGHT);
    Effect(NiTextureEffect::PROJECTED_SHADOW);
    Effect(NiTextureEffect::FOG_MAP);
    const pl::GxState& gx = Run();
    // 1 base + 8 lights + 7 decals = 16. The lights take stages 1 to 8 and the decals 9 to 15.
    EXPECT_EQ(gx.tevStages, 16u);
    EXPECT_EQ(gx.texGens, 8u);
    EXPECT_EQ(ColourIn(gx.tev[15]), (In{0, 8, 9, 15})) << "the last decal";
    // A stage past the eighth texture keeps its colour inputs and loses just its coordinate.
    // Stages 0 to 7 use coordinates 0 to 7, so the eighth light, on stage 8, is the first to go
    // without.
    EXPECT_EQ(gx.tev[15].texCoord, pl::GX_TEXCOORD_NULL);
    EXPECT_EQ(gx.tev[7].texCoord, 7u);
    EXPECT_EQ(gx.tev[8].texCoord, pl::GX_TEXCOORD_NULL) << "a ninth texture samples nothing";
}

TEST_F(NiTexturePipelineTest, EmbossBumpAddsTwoShiftedStagesAndNothingAfter)
{
    NiPointer<NiDirectionalLight> light = new NiDirectionalLight();
    light->SetDiffuseColor(NiColor(1, 0, 0)); // intensity 0.299
    bool colours = false;
    // SetState also clears any bump light, which the end of this test relies on, so the bump light
    // must be set after it. The 4 is a bit mask: bit 2 stands for GX light 2.
    renderer->GetLightState()->SetState(nullptr, state, colours, true, NiPoint3(0, 0, 0));
    renderer->GetLightState()->UpdateBumpLightSettings(light, 4); // GX light 2

    renderer->SetBloomPipeline(true);
    Put(TP::BASE_INDEX);
    Put(TP::BUMP_INDEX);
    Put(TP::GLOW_INDEX);
    const pl::GxState& gx = Run();
    ASSERT_EQ(gx.tevStages, 3u) << "no glow after the bump";
    EXPECT_EQ(gx.texGens, 3u);
    // 0.299 x 192 = 57.4, stored as 57 in each component. Both bump stages scale the height
    // texture by this constant.
    EXPECT_EQ(gx.tevKColors[0], (pl::GxColor{57, 57, 57, 57})) << "0.299 x 192";
    for (int i = 1; i <= 2; ++i)
    {
        EXPECT_EQ(ColourIn(gx.tev[i]), (In{15, 8, 14, 0})) << i;
        EXPECT_EQ(gx.tev[i].konstColorSel, 12u) << i;
        EXPECT_EQ(gx.tev[i].texSwap, 1u) << i;
        EXPECT_EQ(gx.tev[i].texMap, 1u) << i;
        // Both stages read the same bump texture on map 1 but at different coordinates, 1 and 2.
        // The difference between the two samples is what gives the relief.
        EXPECT_EQ(gx.tev[i].texCoord, static_cast<std::uint32_t>(i)) << i;
    }
    EXPECT_EQ(gx.tev[1].colorOp, pl::GX_TEV_ADD);
    EXPECT_EQ(gx.tev[1].colorBias, 1u); // + 0.5
    // Stage 1 must not clamp, because its sum can pass 1 before stage 2 takes the half away again.
    // With a base of 0.4, a constant of 0.2 and heights of 1 and 0.5: 0.4 + 0.2 + 0.5 = 1.1, then
    // 1.1 - 0.1 - 0.5 = 0.5. Clamping at 1 would give 0.4.
    EXPECT_FALSE(gx.tev[1].colorClamp);
    EXPECT_EQ(gx.tev[2].colorOp, pl::GX_TEV_SUB);
    EXPECT_EQ(gx.tev[2].colorBias, 2u); // - 0.5
    EXPECT_TRUE(gx.tev[2].colorClamp);
    // The second coordinate shifts the first towards light 2 (bump type 4).
    EXPECT_EQ(gx.texCoordGens[2].function, 4u);
    EXPECT_EQ(gx.texCoordGens[2].source, 13u);
    EXPECT_TRUE(Pipeline()->GetEmbossBump());
    EXPECT_EQ(Pipeline()->GetBumpScale(), 0.25f); // 2 / 8 texels

    // Without a bump light the glow is drawn instead.
    renderer->GetLightState()->SetState(nullptr, state, colours, true, NiPoint3(0, 0, 0));
    const pl::GxState& glow = Run();
    // The property hasn't changed since the first run. The bump map is still in its slot, but
    // without a light it adds no stage and no longer holds the glow back.
    ASSERT_EQ(glow.tevStages, 2u);
    EXPECT_EQ(ColourIn(glow.tev[1]), (In{8, 15, 15, 0}));
    EXPECT_FALSE(Pipeline()->GetEmbossBump());
}

TEST_F(NiTexturePipelineTest, AnEnvironmentMapWithABumpMapBumpsIndirectly)
{
    Put(TP::BASE_INDEX);
    Put(TP::BUMP_INDEX);
    NiTextureEffect* environment = Effect(NiTextureEffect::ENVIRONMENT_MAP, NiTextureEffect::SPHERE_MAP);
    const pl::GxState& gx = Run();
    ASSERT_EQ(gx.tevStages, 2u);
    EXPECT_EQ(gx.indirectStages, 1u);
    // The bump map takes coordinate 1 and map 1 but no colour stage, which is why three
    // coordinates go with two stages.
    EXPECT_EQ(gx.texGens, 3u); // base, the bump's indirect one, the environment
    EXPECT_EQ(gx.indStages[0].texCoord, 1u);
    EXPECT_EQ(gx.indStages[0].texMap, 1u);
    EXPECT_EQ(gx.tev[1].indirect[3], 1u) << "through indirect matrix 0";
    EXPECT_EQ(ColourIn(gx.tev[1]), (In{8, 15, 15, 0})); // previous + environment
    // Sphere mapping: reflection vectors from the binormal slot.
    EXPECT_EQ(gx.texCoordGens[2].source, pl::GX_TG_BINRM);
    EXPECT_EQ(gx.texCoordGens[2].postMatrix, pl::GX_PTTEXMTX0);
    EXPECT_TRUE(Pipeline()->GetEnvironmentSphere());

    // The next draw without it turns the indirect stage off again.
    effects->RemoveEffect(environment);
    // GX state stays set from one draw to the next, so the pipeline has to switch the indirect
    // lookup off itself. The bump map is still in place, so this also shows that a bump map alone
    // doesn't start an indirect stage.
    const pl::GxState& plain = Run();
    EXPECT_EQ(plain.indirectStages, 0u);
    EXPECT_EQ(plain.tev[1].indirect[3], 0u);
    EXPECT_FALSE(Pipeline()->GetEnvironmentSphere());
}

TEST_F(NiTexturePipelineTest, ShadowPairsDarkenWhatCameBefore)
{
    Effect(NiTextureEffect::PROJECTED_SHADOW);
    // The clipping plane flag on the second shadow joins it to the one before it as a pair.
    Effect(NiTextureEffect::PROJECTED_SHADOW)->SetClippingPlaneEnable(true);
    const pl::GxState& gx = Run();
    ASSERT_EQ(gx.tevStages, 4u);
    // Register 0 = first texture; register 2 = 1 - second texture x register 0.
    EXPECT_EQ(ColourIn(gx.tev[0]), (In{15, 8, 12, 15}));
    EXPECT_EQ(gx.tev[0].colorOut, pl::GX_TEVREG0);
    // With textures of 0.5 and 0.8, register 0 holds 0.5 and register 2 becomes 1 - 0.8 x 0.5 =
    // 0.6. A lit colour of 0.5 then ends as 0.3 in the last stage.
    EXPECT_EQ(ColourIn(gx.tev[1]), (In{15, 8, 2, 12}));
    EXPECT_EQ(gx.tev[1].colorOp, pl::GX_TEV_SUB);
    EXPECT_EQ(gx.tev[1].colorOut, pl::GX_TEVREG2);
    // The lit colour, then previous x register 2.
    EXPECT_EQ(ColourIn(gx.tev[2]), (In{15, 15, 15, 10}));
    EXPECT_EQ(ColourIn(gx.tev[3]), (In{15, 6, 0, 15}));
    EXPECT_EQ(AlphaIn(gx.tev[3]), (In{7, 7, 7, 0}));

    // Without the pair flag the second shadow multiplies on its own.
    Effect(NiTextureEffect::PROJECTED_SHADOW);
    const pl::GxState& more = Run();
    ASSERT_EQ(more.tevStages, 5u);
    // The lone shadow adds one stage to the pair's four and darkens previous directly, without
    // going through register 2.
    EXPECT_EQ(ColourIn(more.tev[3]), (In{15, 8, 0, 15}));
}

TEST_F(NiTexturePipelineTest, LaterShadowPairsMultiplyIntoRegisterTwo)
{
    struct Stage
    {
        In colour;
        std::uint32_t op, out;
        bool textured;
    };
    // First pair: register 0 = first texture, register 2 = 1 - second x
    // register 0. Each later pair: the same into register 1, then register
    // 2 = register 1 x register 2.
    const Stage firstPair[] = {{{15, 8, 12, 15}, pl::GX_TEV_ADD, pl::GX_TEVREG0, true},
                               {{15, 8, 2, 12}, pl::GX_TEV_SUB, pl::GX_TEVREG2, true}};
    // Register 0 is scratch space for every pair, while register 2 carries the running product.
    // Pair factors of 0.6 and 0.5 leave 0.3 there, so one final multiplication applies all the
    // pairs.
    const Stage laterPair[] = {{{15, 8, 12, 15}, pl::GX_TEV_ADD, pl::GX_TEVREG0, true},
                               {{15, 8, 2, 12}, pl::GX_TEV_SUB, pl::GX_TEVREG1, true},
                               {{15, 4, 6, 15}, pl::GX_TEV_ADD, pl::GX_TEVREG2, false}};
    // Then the lit colour, and previous x register 2 with previous alpha.
    const Stage tail[] = {{{15, 15, 15, 10}, pl::GX_TEV_ADD, pl::GX_TEVPREV, false},
                          {{15, 6, 0, 15}, pl::GX_TEV_ADD, pl::GX_TEVPREV, false}};

    struct Case
    {
        unsigned int pairs;
        unsigned int drawnPairs; // eight shadow settings hold four pairs
    };
    // The first pair takes two stages, each later one three, and the tail two. Three pairs give 2
    // + 6 + 2 = 10 stages and four give 13; the fifth pair is dropped, so that case also expects
    // 13.
    for (const Case c : {Case{3, 3}, Case{4, 4}, Case{5, 4}})
    {
        SCOPED_TRACE(c.pairs);
        // A new list keeps the shadows of the last case out of this one. The old list goes before
        // the references in kept that hold its effects.
        effects = new NiDynamicEffectState();
        kept.clear();
        for (unsigned int p = 0; p < c.pairs; ++p)
        {
            Effect(NiTextureEffect::PROJECTED_SHADOW);
            Effect(NiTextureEffect::PROJECTED_SHADOW)->SetClippingPlaneEnable(true);
        }
        std::vector<Stage> expected(std::begin(firstPair), std::end(firstPair));
        for (unsigned int p = 1; p < c.drawnPairs; ++p)
            expected.insert(expected.end(), std::begin(laterPair), std::end(laterPair));
        expected.insert(expected.end(), std::begin(tail), std::end(tail));

        const pl::GxState& gx = Run();
        // Stops the test on a wrong count, so the loop below doesn't compare stages that weren't
        // set for this draw.
        ASSERT_EQ(gx.tevStages, expected.size());
        // Counts textured stages only. Four pairs use maps 0 to 7, which is as many as GX has.
        std::uint32_t nextMap = 0;
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(ColourIn(gx.tev[i]), expected[i].colour);
            EXPECT_EQ(gx.tev[i].colorOp, expected[i].op);
            EXPECT_EQ(gx.tev[i].colorOut, expected[i].out);
            // Every shadow texture gets the next map; the other stages none.
            EXPECT_EQ(gx.tev[i].texMap, expected[i].textured ? nextMap++ : pl::GX_TEXMAP_NULL);
        }
        EXPECT_EQ(AlphaIn(gx.tev[expected.size() - 1]), (In{7, 7, 7, 0}));
    }
}

TEST_F(NiTexturePipelineTest, ShaderMapsAreVisitedUpToTheirCount)
{
    auto* first = new TP::ShaderMap();
    first->SetTexture(Plain());
    first->m_uiID = 9; // constant colour 1
    auto* third = new TP::ShaderMap();
    third->SetTexture(Plain());
    property->SetShaderMap(0, first);
    // The count is the number of maps set, not the highest index + 1. Two maps make a count of 2,
    // so indices 0 and 1 are visited and this one isn't.
    property->SetShaderMap(2, third);
    // A base map is present on purpose: shader maps take the place of the normal stages, so it
    // must not show up in the result.
    Put(TP::BASE_INDEX);
    const pl::GxState& gx = Run();
    ASSERT_EQ(gx.tevStages, 1u) << "index 1 is empty and index 2 is past the count; no base stage";
    EXPECT_EQ(ColourIn(gx.tev[0]), (In{15, 14, 8, 15}));
    EXPECT_EQ(gx.tev[0].konstColorSel, 13u);
    EXPECT_EQ(gx.texGens, 1u);
}

TEST_F(NiTexturePipelineTest, SevenBlurTapsSumTheirWeightedTextures)
{
    // A blur property: nine shader maps, the first seven textured taps
    // whose IDs pick a component of constant colour 1 (0x10 the centre,
    // 0x10 + distance the others), the last two without texture.
    const std::uint32_t ids[] = {0x13, 0x12, 0x11, 0x10, 0x11, 0x12, 0x13};
    // One texture serves all seven taps, yet each tap is still expected to have its own map and
    // coordinate: repeated textures aren't merged.
    NiTexture* source = Plain();
    for (unsigned int i = 0; i < 9; ++i)
    {
        auto* map = new TP::ShaderMap();
        if (i < 7)
        {
            map->SetTexture(source);
            map->m_uiID = ids[i];
        }
        property->SetShaderMap(i, map);
    }
    const pl::GxState& gx = Run();
    ASSERT_EQ(gx.tevStages, 7u) << "untextured maps add no stage, and there is no base stage";
    // Constant 1's red, green, blue and alpha: GX selectors 17, 21, 25, 29.
    const std::uint32_t selectors[] = {29, 25, 21, 17, 21, 25, 29};
    // The distance from the centre picks the component: 0 red, 1 green, 2 blue, 3 alpha. Tap 0 has
    // ID 0x13, distance 3, so it reads alpha through selector 29. With weights of 0.4, 0.15, 0.1
    // and 0.05 the taps add up to 0.4 + 0.3 + 0.2 + 0.1 = 1.
    for (unsigned int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(i);
        // The first tap starts from zero, the others add to previous.
        EXPECT_EQ(ColourIn(gx.tev[i]), (In{15, 14, 8, i == 0 ? 15u : 0u}));
        EXPECT_EQ(gx.tev[i].konstColorSel, selectors[i]);
        EXPECT_EQ(gx.tev[i].colorOp, pl::GX_TEV_ADD);
        EXPECT_EQ(gx.tev[i].colorOut, pl::GX_TEVPREV);
        EXPECT_EQ(AlphaIn(gx.tev[i]), (In{7, 7, 7, 7}));
        EXPECT_EQ(gx.tev[i].texMap, i);
    }
    EXPECT_EQ(gx.texGens, 7u);
}

TEST_F(NiTexturePipelineTest, MinificationFiltersFollowMipLevelsAndPalettes)
{
    // GX codes for min: 0 nearest and 1 linear without mip levels; 3 linear within the nearest
    // level; 4 nearest texels blended between levels; 5 linear in both. Trilinear filtering
    // therefore drops to 3 for a palettised texture and to 1 for a single level.
    struct Case
    {
        const char* name;
        const NiPixelFormat* format;
        std::uint32_t levels, layout;
        TP::FilterMode filter;
        std::uint32_t min, mag;
        bool mipmap;
    } cases[] = {
        {"palettised trilinear", &NiPixelFormat::PAL8, 4, 0, TP::FILTER_TRILERP, 3, 1, true},
        {"true colour trilinear", &NiPixelFormat::RGBA32, 4, 6, TP::FILTER_TRILERP, 5, 1, true},
        {"one level trilinear", &NiPixelFormat::RGBA32, 1, 6, TP::FILTER_TRILERP, 1, 1, false},
        {"one level nearest", &NiPixelFormat::RGBA32, 1, 6, TP::FILTER_NEAREST, 0, 0, false},
        {"nearest, linear between levels", &NiPixelFormat::RGBA32, 4, 6, TP::FILTER_NEAREST_MIPLERP, 4, 0,
         true},
    };
    for (const Case& c : cases)
    {
        NiPixelData* pixels = new NiPixelData(8, 8, *c.format, c.levels);
        std::memset(pixels->GetPixels(), 0, pixels->GetFaceSize());
        // Palettised pixels hold indices only, so the palette has to be attached before the
        // texture is made from them.
        if (c.format == &NiPixelFormat::PAL8)
            pixels->SetPalette(new NiPalette(false, 256, nullptr));
        TP::Map* map = Put(TP::BASE_INDEX, 0, Texture(pixels, c.layout));
        map->SetFilterMode(c.filter);
        const pl::GxState& gx = Run();
        EXPECT_EQ(gx.texMaps[0].minFilter, c.min) << c.name;
        EXPECT_EQ(gx.texMaps[0].magFilter, c.mag) << c.name;
        EXPECT_EQ(gx.texMaps[0].mipmap, c.mipmap) << c.name;
        // The largest level of detail is the last level's index: four levels give 3, and a single
        // one gives 0.
        EXPECT_EQ(gx.texMaps[0].maxLod, c.mipmap ? 3.0f : 0.0f) << c.name;
        if (c.format == &NiPixelFormat::PAL8)
        {
            EXPECT_EQ(gx.texMaps[0].format, pl::GX_TF_C8);
            EXPECT_EQ(gx.tluts[0].format, pl::GX_TL_RGB565);
            // One lookup entry for each value an 8-bit index can take.
            EXPECT_EQ(gx.tluts[0].entries, 256u);
        }
    }
}

} // namespace
