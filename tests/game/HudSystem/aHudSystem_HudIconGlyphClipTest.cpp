// An icon's glyphs in a ticking world, whose models start a requested clip
// only at their next tick: a count going from 2 to 1 shows the 2 shrinking
// away over its whole "off" clip while the 1 grows in with its "on", and
// the 1 is never drawn before its "on" runs (unposed, it would show at full
// size for a frame and then drop to nothing).
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "aHudSystem_TestSupport.h"
#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Template.h"
#include "engine/AnimationSystem/kAnimationSystem_TestSupport.h"
#include "engine/WorldSystem/kWorldSystem_SceneDatabase.h"
#include "game/HudSystem/aHudSystem_HudIcon.h"

namespace
{
using disctest::file;

constexpr float FRAME = 1.0f / 60.0f;
// The glyphs' clips: each a quarter second, as the HUD models' grow and
// shrink are.
constexpr float CLIP_SECONDS = 0.25f;
constexpr int CLIP_FRAMES = 15;

std::vector<std::uint8_t> stillClip()
{
    animformat::Clip c = animtest::positionClip({255, 255, 255}, {});
    c.duration = CLIP_SECONDS;
    return animtest::clipFile(c);
}

struct GlyphClips : animtest::WorldFixture
{
    kAnimationTemplate glyphTemplate;
    kPropElement* glyph = nullptr;
    hudtest::TableRecord record;
    aHudIconArchetype archetype;
    std::unique_ptr<aHudBase> prototype;
    std::unique_ptr<aHudIcon> icon;

    void SetUp() override
    {
        registerFactory_kPropElement();
        registerFactory_kPropInstance();
        startWorld({file("G.TMF", animformat::model(animtest::armModel())), file("ON.TAF", stillClip()),
                    file("OFF.TAF", stillClip())});
        kAnimationTemplateData* d = glyphTemplate.createData();
        d->m_modelFilename = kTokenPath("G.TMF");
        d->m_radius = 1.0f;
        d->m_maxRing = 1;
        d->addAnimation(aHudIcon::ANIM_ON, kTokenPath("ON.TAF"));
        d->addAnimation(aHudIcon::ANIM_OFF, kTokenPath("OFF.TAF"));
        glyph = component->loadPropElement(glyphTemplate, kToken("none"));
        ASSERT_NE(glyph, nullptr);
        // Loaded and held, as the HUD archetype's load holds its glyphs.
        glyph->loadAssets();
        ASSERT_TRUE(until([&] { return glyph->areAssetsLoaded(); }));
        ASSERT_NE(glyph->getAnimation(aHudIcon::ANIM_OFF), nullptr);

        aHudDriver::s_hackScale = 1.0f;
        ktArray<kElement*> glyphs;
        ktArray<float> widths;
        for (int i = 0; i < 2; ++i)
        {
            glyphs.add(glyph);
            widths.add(0.5f);
        }
        ktArray<kChildElement> pictures;
        record.set("driverNodeName", kToken("carrier"))
            .set("driverElement", static_cast<kElement*>(nullptr))
            .set("driverFadeStart", 5.0f)
            .set("driverFadeEnd", 10.0f)
            .set("driverHasFade", false)
            .set("textElements", glyphs)
            .set("textString", kToken("12"))
            .set("textWidths", widths)
            .set("textAlignment", std::int32_t(1))
            .set("startTextPos", kVectorF3(1.0f, 0.0f, 0.0f))
            .set("itemElements", pictures)
            .set("itemElementsNames", ktArray<kToken>());
        kString err;
        ASSERT_TRUE(archetype.initialise(record, err)) << err.c_str();
        kGameObjectRecord objectRecord(record, kTransform(), kToken("icon"), 1);
        prototype.reset(archetype.instantiateHudElement(objectRecord, err));
        ASSERT_NE(prototype, nullptr);
        icon.reset(static_cast<aHudIcon*>(prototype->clone()));
        icon->activate();
        icon->setDriverStateActive();
    }
    void TearDown() override
    {
        icon.reset();
        prototype.reset();
        if (glyph)
            glyph->unloadAssets();
        step();
        WorldFixture::TearDown();
    }
    // A game frame: the HUD ticks, then its world, which brings new models
    // into play as the HUD world's rings do.
    void play()
    {
        icon->tick(FRAME);
        for (const ktArray<aHudIcon::tGlyph>* list : {&icon->getGlyphs(), &icon->getLeavingGlyphs()})
            for (const aHudIcon::tGlyph& g : *list)
                if (g.first && !g.first->isActive() && !g.first->isActiveRequested())
                    g.first->submitActivationTransaction();
        step(FRAME);
    }
    static bool drawn(const kInstance& i) { return (i.getPropertyMask() & kInstance::PROPERTY_VISIBLE) != 0; }
    static bool animating(const kInstance& i)
    {
        return (i.getPropertyMask() & kInstance::PROPERTY_ANIMATING) != 0;
    }
};

TEST_F(GlyphClips, AnArrivingGlyphIsDrawnOnlyWithItsClipAndALeavingOneStaysForItsWholeClip)
{
    icon->hudTextSet(kString("2"), false);
    ASSERT_EQ(icon->getGlyphs().getCount(), 1);
    kPropInstance* two = icon->getGlyphs()[0].first;
    ASSERT_NE(two, nullptr);
    // Hidden on every frame drawn before its "on" runs; then drawn.
    int frames = 0;
    for (; frames < 10 && !animating(*two); ++frames)
    {
        play();
        EXPECT_TRUE(!drawn(*two) || animating(*two)) << "frame " << frames;
    }
    ASSERT_TRUE(animating(*two)) << "its \"on\" runs";
    play();
    EXPECT_TRUE(drawn(*two));
    for (int i = 0; i < 2 * CLIP_FRAMES && animating(*two); ++i)
        play();
    ASSERT_FALSE(animating(*two)) << "grown";

    // The count falls to 1: the 2 leaves, the 1 arrives.
    icon->hudTextSet(kString("1"), false);
    ASSERT_EQ(icon->getGlyphs().getCount(), 1);
    kPropInstance* one = icon->getGlyphs()[0].first;
    ASSERT_NE(one, two);
    ASSERT_EQ(icon->getLeavingGlyphs().getCount(), 1);
    int leaving = 0, hiddenOne = 0;
    bool oneRan = false;
    while (leaving < 4 * CLIP_FRAMES && icon->getLeavingGlyphs().getCount() == 1)
    {
        play();
        ++leaving;
        oneRan = oneRan || animating(*one);
        EXPECT_TRUE(!drawn(*one) || oneRan) << "frame " << leaving;
        if (!drawn(*one))
            ++hiddenOne;
        if (icon->getLeavingGlyphs().getCount() == 1)
        {
            EXPECT_TRUE(drawn(*two)) << "shrinking, frame " << leaving;
        }
    }
    EXPECT_EQ(icon->getLeavingGlyphs().getCount(), 0) << "gone once its clip has ended";
    // It stays while its clip runs (from the world's tick after the
    // request) and goes on the HUD's tick that sees it ended.
    EXPECT_GE(leaving, CLIP_FRAMES);
    EXPECT_LE(leaving, CLIP_FRAMES + 3);
    EXPECT_GE(hiddenOne, 1) << "the 1 waits for its clip";
    EXPECT_LE(hiddenOne, 3);
    EXPECT_TRUE(drawn(*one));
}
} // namespace
