// The HUD screens through the HUD component, on a HUD file of model-less
// elements: players and their bars, icons stacking into the layout's places,
// retirement through the leaving list, the boss bar, fades (the facade's
// inversion and pairs), hiding, the screens made on demand, placement on the
// HUD plane and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "aPlayStates_HudTestSupport.h"
#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "game/HudSystem/aHudSystem_TestSupport.h"
#include "tests/game/HudSystem/aHudSystem_ModelTestSupport.h"
#include "support/kTestSupport_WorldRecordingRenderer.h"

using namespace hudcomptest;

namespace
{
using Loc = aHudLayoutType::tLocation;

class HudViewportTest : public HudFixture
{
protected:
    void SetUp() override
    {
        HudFixture::SetUp();
        made = std::make_unique<aHudComponent>();
        ASSERT_TRUE(loadAll(hud(), writeHud("HUD.TXT", FULL_HUD)));
    }
    // The HUD goes before the systems its world lives in.
    void TearDown() override
    {
        made.reset();
        HudFixture::TearDown();
    }
    aHudComponent& hud() { return *made; }
    aHudComponentImp& imp() { return *hud().getImp(); }
    aHudComponentViewport& screen(std::int32_t v = 0) { return *imp().viewportGet(v); }
    std::string classesOf(const ktArray<aHudComponentViewportData>& list)
    {
        std::string text;
        for (const aHudComponentViewportData& r : list)
        {
            const char* kind = tessan_cast<aHudBarPower>(r.m_element)    ? "power"
                               : tessan_cast<aHudBarHealth>(r.m_element) ? "health"
                               : tessan_cast<aHudBarBoss>(r.m_element)   ? "boss"
                               : tessan_cast<aHudRadar>(r.m_element)     ? "radar"
                               : tessan_cast<aHudIcon>(r.m_element)      ? "icon"
                               : tessan_cast<aHudNif>(r.m_element)       ? "nif"
                                                                         : "?";
            text += std::string(text.empty() ? "" : " ") + kind + "@" + std::to_string(r.m_location) + ":" +
                    r.m_name.str();
        }
        return text;
    }
    std::string fadeNames(const aHudComponentViewport& v)
    {
        std::string text;
        for (const aHudFade* f : v.getFades())
            text += std::string(text.empty() ? "" : " ") + f->getFadeName().str() +
                    (f->isFadingOut() ? "-" : "+");
        return text;
    }

    std::unique_ptr<aHudComponent> made;
};

aHudComponentPlayerData playerData(float health, float maximum, std::int32_t level, float power)
{
    return aHudComponentPlayerData(health, maximum, level, power, kVectorF3(0.0f, 0.0f, 0.0f),
                                   kQuatF4(0.0f, 0.0f, 0.0f, 1.0f), ktArray<kVectorF3>());
}

TEST_F(HudViewportTest, APlayerGetsBarsAndRadarOnceAndANewPlayerReplacesThem)
{
    hud().bossHealthBarActivate(0, Loc::TOP_RIGHT);
    hud().viewportPlayerSet(0, kToken("hero"), true);
    hud().viewportPlayerSet(0, kToken("hero"), true);
    EXPECT_EQ(classesOf(screen().getActive()), "boss@2: power@0:hero health@0:hero radar@0:hero");
    // Bars fade no lower than 0.4; the layout's first places.
    const aHudComponentViewportData& power = screen().getActive()[1];
    EXPECT_FLOAT_EQ(power.m_offset.x, 0.1f);
    EXPECT_FLOAT_EQ(power.m_offset.z, -0.05f);
    EXPECT_FLOAT_EQ(screen().getActive()[3].m_offset.z, -0.3f);
    hud().putTextInViewport(0, Loc::MIDDLE_CENTRE, kToken("hello"), 5.0f);

    hud().viewportPlayerSet(0, kToken("rival"), true);
    EXPECT_EQ(classesOf(screen().getActive()), "boss@2: power@0:rival health@0:rival radar@0:rival");
    EXPECT_EQ(classesOf(screen().getLeaving()), "power@0:hero health@0:hero radar@0:hero");
    EXPECT_TRUE(screen().getTexts().isEmpty());
    for (const aHudComponentViewportData& r : screen().getLeaving())
        EXPECT_EQ(r.m_element->getDriverState(), aHudDriver::DRIVER_STATE_DONE);
    hud().tick(0.1f);
    EXPECT_TRUE(screen().getLeaving().isEmpty());
    EXPECT_EQ(screen().getActive().getCount(), 4);
}

TEST_F(HudViewportTest, BarsFollowTheirPlayersData)
{
    hud().viewportPlayerSet(0, kToken("hero"), true);
    auto* health = static_cast<aHudBar*>(screen().getActive()[1].m_element);
    auto* power = static_cast<aHudBarPower*>(screen().getActive()[0].m_element);
    // No data yet: the bars are left alone.
    hud().tick(0.1f);
    EXPECT_FLOAT_EQ(health->getAmount(), 0.0f);
    hud().playerDataSet(kToken("hero"), playerData(30.0f, 120.0f, 2, 0.5f));
    hud().tick(0.1f);
    EXPECT_FLOAT_EQ(health->getAmount(), 0.25f);
    EXPECT_FLOAT_EQ(power->getAmount(), 0.5f);
    EXPECT_EQ(power->getPowerLevel(), 2);
    // Data of another player does not reach this screen's bars.
    hud().playerDataSet(kToken("rival"), playerData(60.0f, 120.0f, 1, 0.75f));
    hud().tick(0.1f);
    EXPECT_FLOAT_EQ(health->getAmount(), 0.25f);
    EXPECT_EQ(power->getPowerLevel(), 2);
}

TEST_F(HudViewportTest, IconsStackIntoTheLayoutsPlaces)
{
    for (const char* name : {"coin", "coin", "key", "clock", "gun"})
        hud().iconActiveSet(0, kToken(name), Loc::TOP_CENTRE, true, 0.2f);
    hud().iconActiveSet(0, kToken("cost"), Loc::TOP_RIGHT, false, 0.0f);
    hud().iconActiveSet(0, kToken("combo"), Loc::BOTTOM_LEFT, false, 0.0f);
    EXPECT_EQ(classesOf(screen().getActive()), "icon@1:coin icon@1:key icon@1:clock icon@2:cost");
    const float xs[] = {-0.1f, 0.0f, 0.1f, -0.1f};
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(screen().getActive()[i].m_offset.x, xs[i]);
    // Text from the right end in the right column only.
    EXPECT_EQ(static_cast<aHudIcon*>(screen().getActive()[0].m_element)->getTextAlignment(), 1);
    EXPECT_EQ(static_cast<aHudIcon*>(screen().getActive()[3].m_element)->getTextAlignment(), 0);
    EXPECT_TRUE(screen().getActive()[0].m_element->isFadeEnabled());
    kToken name;
    const struct
    {
        std::int32_t n;
        const char* name;
    } asked[] = {{0, "coin"}, {1, "key"}, {2, "clock"}, {3, ""}};
    for (const auto& a : asked)
    {
        hud().iconActiveGet(0, Loc::TOP_CENTRE, a.n, name);
        EXPECT_STREQ(name.str(), a.name);
    }
    // A screen never fed answers no icon.
    hud().iconActiveGet(3, Loc::TOP_CENTRE, 0, name);
    EXPECT_TRUE(name.isEmpty());

    // A freed place is taken by the next icon.
    hud().iconDeactiveSet(0, kToken("key"));
    hud().iconActiveSet(0, kToken("gun"), Loc::TOP_CENTRE, true, 0.2f);
    EXPECT_EQ(classesOf(screen().getActive()), "icon@1:coin icon@1:clock icon@2:cost icon@1:gun");
    EXPECT_FLOAT_EQ(screen().getActive()[3].m_offset.x, 0.1f);
}

TEST_F(HudViewportTest, ARetiredElementLeavesWhenItsExitEnds)
{
    SlowIcon::holdExit = true;
    hud().iconActiveSet(0, kToken("coin"), Loc::TOP_CENTRE, false, 0.0f);
    aHudDriver* coin = screen().getActive()[0].m_element;
    EXPECT_EQ(coin->getDriverState(), aHudDriver::DRIVER_STATE_IDLE);
    hud().iconDeactiveSet(0, kToken("coin"));
    ASSERT_EQ(screen().getLeaving().getCount(), 1);
    EXPECT_EQ(coin->getDriverState(), aHudDriver::DRIVER_STATE_EXIT);
    for (int i = 0; i < 3; ++i)
        hud().tick(0.5f);
    EXPECT_EQ(screen().getLeaving().getCount(), 1);
    SlowIcon::holdExit = false;
    coin->onAnimationEnd(aHudDriver::ANIM_EXIT);
    EXPECT_EQ(coin->getDriverState(), aHudDriver::DRIVER_STATE_DONE);
    EXPECT_EQ(screen().getLeaving().getCount(), 1);
    hud().tick(0.1f);
    EXPECT_TRUE(screen().getLeaving().isEmpty());
}

TEST_F(HudViewportTest, ModelsAndTheBossBar)
{
    hud().nifActivateDuration(0, kToken("star"), kToken("spin"), Loc::TOP_CENTRE, 1.0f);
    hud().nifActivate(0, kToken("moon"), kToken("spin"), Loc::TOP_CENTRE);
    hud().nifActivate(0, kToken("sun"), kToken("spin"), Loc::MIDDLE_CENTRE); // no place there
    hud().bossHealthBarActivate(0, Loc::TOP_RIGHT);
    hud().bossHealthBarActivate(0, Loc::TOP_RIGHT);
    hud().bossHealthBarActivate(0, Loc::TOP_LEFT); // no place there
    EXPECT_EQ(classesOf(screen().getActive()), "nif@1:star nif@1:moon boss@2:");
    EXPECT_FLOAT_EQ(screen().getActive()[1].m_offset.z, -0.2f);
    hud().bossHealthBarAmmount(0, Loc::TOP_RIGHT, 0.5f);
    EXPECT_FLOAT_EQ(static_cast<aHudBar*>(screen().getActive()[2].m_element)->getAmount(), 0.5f);
    // The timed model runs out and leaves; the other stays until asked.
    hud().tick(0.6f);
    hud().tick(0.6f);
    EXPECT_EQ(classesOf(screen().getActive()), "nif@1:moon boss@2:");
    hud().nifDeactivate(0, kToken("moon"), Loc::TOP_CENTRE);
    hud().bossHealthBarDeactivate(0, Loc::TOP_RIGHT);
    EXPECT_TRUE(screen().getActive().isEmpty());
}

TEST_F(HudViewportTest, FadesAreTurnedRoundAndLetterIsTwo)
{
    hud().fadeOutActivate(0, aHudComponent::getFadeNameLetterbox(), true);
    EXPECT_EQ(fadeNames(screen()), "letter_top+ letter_bottom+");
    EXPECT_TRUE(screen().getHideOthers());
    hud().fadeInActivate(0, aHudComponent::getFadeNameSimple(), false);
    EXPECT_EQ(fadeNames(screen()), "letter_top+ letter_bottom+ simple-");
    EXPECT_FALSE(screen().getHideOthers());
    hud().fadeOutActivate(1, aHudComponent::getFadeNameSpectator(), false);
    EXPECT_EQ(fadeNames(screen(1)), "spectator_top+ spectator_bottom+");
    // The same name reuses its element.
    hud().fadeInActivate(0, kToken("letter"), false);
    EXPECT_EQ(fadeNames(screen()), "letter_top- letter_bottom- simple-");

    // A fade that has faded away goes at the next tick; one that covers
    // stays.
    hud().fadeOutActivate(0, kToken("letter"), false);
    aHudFade* simple = screen().getFades()[2];
    hud().tick(0.1f);
    EXPECT_EQ(fadeNames(screen()), "letter_top+ letter_bottom+ simple-");
    simple->onAnimationEnd(kToken("fadeOut"));
    screen().getFades()[0]->onAnimationEnd(kToken("fadeIn"));
    hud().tick(0.1f);
    EXPECT_EQ(fadeNames(screen()), "letter_top+ letter_bottom+");
    hud().fadeRemove(0);
    EXPECT_TRUE(screen().getFades().isEmpty());
}

TEST_F(HudViewportTest, HideOthersAndDeathHideEverythingButFadesAndTexts)
{
    hud().viewportPlayerSet(0, kToken("hero"), true);
    hud().iconActiveSet(0, kToken("coin"), Loc::TOP_CENTRE, false, 0.0f);
    hud().putTextInViewport(0, Loc::MIDDLE_CENTRE, kToken("still here"), 10.0f);
    auto* coin = static_cast<SlowIcon*>(screen().getActive()[3].m_element);
    hud().tick(0.1f);
    EXPECT_FALSE(coin->hidden);
    hud().fadeOutActivate(0, aHudComponent::getFadeNameSimple(), true);
    hud().tick(0.1f);
    EXPECT_TRUE(coin->hidden);
    EXPECT_EQ(screen().getTexts().getCount(), 1);
    hud().fadeRemove(0);
    hud().tick(0.1f);
    EXPECT_FALSE(coin->hidden);

    // A player dying closes the iris (it stays) and hides the rest.
    hud().viewportPlayerSet(0, kToken("hero"), false);
    EXPECT_EQ(fadeNames(screen()), "iris+");
    EXPECT_FALSE(screen().isAlive());
    hud().tick(0.1f);
    EXPECT_TRUE(coin->hidden);
    hud().hidePlayerDeathFade(0, true);
    EXPECT_FALSE(screen().isDeathFadeShown());
    hud().viewportPlayerSet(0, kToken("hero"), true);
    EXPECT_EQ(fadeNames(screen()), "iris-");
}

TEST_F(HudViewportTest, ScreensAreMadeUpToTheIndexNamedAndNoFurther)
{
    EXPECT_EQ(imp().getViewportCount(), 0);
    hud().putTextInViewport(-1, Loc::TOP_LEFT, kToken("x"), 1.0f);
    EXPECT_EQ(imp().getViewportCount(), 0);
    hud().reticuleActivate(3, true);
    EXPECT_EQ(imp().getViewportCount(), 4);
    EXPECT_NE(screen(3).getReticule(), nullptr);
    EXPECT_EQ(screen(2).getReticule(), nullptr);
    // A split makes at most four: a script naming a huge index changes
    // nothing.
    for (std::int32_t v : {4, 1000000, 0x7FFFFFFF})
    {
        hud().iconActiveSet(v, kToken("coin"), Loc::TOP_CENTRE, false, 0.0f);
        hud().putTextInViewport(v, Loc::TOP_LEFT, kToken("x"), 1.0f);
    }
    EXPECT_EQ(imp().getViewportCount(), 4);
    EXPECT_EQ(imp().viewportGet(4), nullptr);
}

TEST_F(HudViewportTest, ElementsSitOnTheirViewportsPlane)
{
    hud().iconActiveSet(1, kToken("coin"), Loc::TOP_CENTRE, false, 0.0f);
    kCameraParams camera;
    camera.m_direction = kVectorF3(1.0f, 0.0f, 0.0f);
    // The top right quarter of a 4:3 screen: scale 2, plane height 0.75.
    hud().viewportDataSet(1, 0.5f, 0.0f, 1.0f, 0.5f, 4.0f / 3.0f, camera);
    const kTransform& t = screen(1).getActive()[0].m_element->getTransform();
    // Anchor (0, 0, 0.375) plus the place (-0.1, 0, -0.1) doubled, on the
    // plane of viewport 1 at x = -50.
    EXPECT_FLOAT_EQ(t.x, -50.2f);
    EXPECT_FLOAT_EQ(t.y, 0.0f);
    EXPECT_FLOAT_EQ(t.z, 0.175f);
    EXPECT_FLOAT_EQ(t.getScale(), 2.0f);
    EXPECT_EQ(screen(1).getViewDirection(), kVectorF3(1.0f, 0.0f, 0.0f));
}

// Over a viewport as wide as the screen (one view, two stacked) a top-right
// element stands at its own place in its corner. In a narrower one (two
// side by side, four) the elements keep their size on the screen and the
// corners have no room side by side: a top-right element stands below the
// lowest top-left one (here the radar, 0.3 below the corner, doubled).
TEST_F(HudViewportTest, TopRightElementsGoBelowTheTopLeftOnesOnlyInANarrowView)
{
    hud().viewportPlayerSet(0, kToken("hero"), true);
    hud().iconActiveSet(0, kToken("cost"), Loc::TOP_RIGHT, false, 0.0f);
    ASSERT_EQ(classesOf(screen().getActive()), "power@0:hero health@0:hero radar@0:hero icon@2:cost");
    kCameraParams camera;
    camera.m_direction = kVectorF3(1.0f, 0.0f, 0.0f);
    struct Case
    {
        const char* layout;
        float left, top, right, bottom;
        bool narrow;
    };
    const Case cases[] = {
        {"one view", 0.0f, 0.0f, 1.0f, 1.0f, false},
        {"the top of two stacked", 0.0f, 0.0f, 1.0f, 0.5f, false},
        {"the left of two side by side", 0.0f, 0.0f, 0.5f, 1.0f, true},
        {"the top left of four", 0.0f, 0.0f, 0.5f, 0.5f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layout);
        hud().viewportDataSet(0, c.left, c.top, c.right, c.bottom, 4.0f / 3.0f, camera);
        const float scale = 1.0f / (c.right - c.left);
        const float planeHeight = scale * ((c.bottom - c.top) / (4.0f / 3.0f));
        const aHudComponentViewportData& icon = screen().getActive()[3];
        const float corner = aHudComponentLayout::getLayoutDatum(Loc::TOP_RIGHT, 1.0f, planeHeight).z;
        float lowest = 0.0f;
        for (std::int32_t i = 0; i < 3; ++i)
            lowest = std::min(lowest, screen().getActive()[i].m_offset.z * scale);
        const float want = corner + (c.narrow ? lowest : 0.0f) + icon.m_offset.z * scale;
        EXPECT_FLOAT_EQ(icon.m_element->getTransform().z, want);
        EXPECT_FLOAT_EQ(lowest, -0.3f * scale);
    }
}

class RenderLog : public rectest::RecordingRenderer
{
public:
    void startRender(const kCameraParams& camera, unsigned long clear, unsigned long flags) override
    {
        note("start " + std::to_string(clear) + " " + std::to_string(flags));
        fieldOfView = camera.m_fieldOfView;
    }
    void endRender() override { note("end"); }
    float fieldOfView = 0.0f;
};

TEST_F(HudViewportTest, DrawnWithTheDepthClearedAndHiddenWhenAsked)
{
    RenderLog renderer;
    kABCRenderer* old = kRenderer::exchange(&renderer);
    kCameraParams camera;
    hud().getDefaultCameraParam(camera, 0, 4.0f / 3.0f);
    camera.m_aspect = 8.0f / 3.0f;
    camera.m_inverseAspect = 0.375f;
    hud().render(camera, 0, false);
    EXPECT_FLOAT_EQ(renderer.fieldOfView, 0.375f);
    hud().render(camera, 0, true);
    hud().visibleSet(false);
    hud().putTextInViewport(0, Loc::MIDDLE_CENTRE, kToken("shown"), 0.5f);
    hud().viewportDataSet(0, 0.0f, 0.0f, 1.0f, 1.0f, 4.0f / 3.0f, camera);
    hud().render(camera, 0, true);
    std::string log;
    for (const std::string& line : renderer.log)
        if (line.rfind("start", 0) == 0 || line == "end")
            log += line + ";";
    EXPECT_EQ(log, "start 2 0;end;start 2 8;end;");
    // Hidden, the HUD still ticks its texts, which the GUI system draws.
    EXPECT_EQ(kGuiSystem::get()->getTextCount(), 1);
    hud().tick(0.6f);
    EXPECT_EQ(kGuiSystem::get()->getTextCount(), 0);
    kRenderer::exchange(old);
}

TEST_F(HudViewportTest, RadarBlipsAreInTheCamerasRightAheadFrame)
{
    // The radar prototype gets a blob model, so that its blips can be read.
    hudtest::PropElement blob;
    auto* archetype = const_cast<aHudRadarArchetype*>(imp().getHudRadar()->getRadarArchetype());
    archetype->m_blob = &blob;
    hud().viewportPlayerSet(0, kToken("hero"), true);
    auto* radar = static_cast<aHudRadar*>(screen().getActive()[2].m_element);
    ASSERT_NE(tessan_cast<aHudRadar>(radar), nullptr);
    // The camera looks along +x: right is -y, ahead is +x.
    kCameraParams camera;
    camera.m_direction = kVectorF3(1.0f, 0.0f, 0.0f);
    hud().viewportDataSet(0, 0.0f, 0.0f, 1.0f, 1.0f, 4.0f / 3.0f, camera);
    ktArray<kVectorF3> points;
    points.add(kVectorF3(10.0f, 5.0f, 3.0f));
    points.add(kVectorF3(13.0f, 10.0f, 0.0f));
    hud().playerDataSet(kToken("hero"),
                        aHudComponentPlayerData(1.0f, 1.0f, 0, 0.0f, kVectorF3(10.0f, 10.0f, 0.0f),
                                                kQuatF4(0.0f, 0.0f, 0.0f, 1.0f), points));
    hud().tick(0.1f);
    ASSERT_EQ(radar->getBlobs().getCount(), 2);
    const kVectorF3 expected[] = {{5.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}};
    for (std::int32_t i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(radar->getBlobs()[i].second.x, expected[i].x, 1e-5f);
        EXPECT_NEAR(radar->getBlobs()[i].second.y, expected[i].y, 1e-5f);
        EXPECT_EQ(radar->getBlobs()[i].second.z, 0.0f);
    }
    // The archetype never held the blob's assets; the screen's blobs go
    // before the blob model does.
    archetype->m_blob = nullptr;
    made.reset();
}

TEST_F(HudViewportTest, TheSpectatorsHalvesTakeTheLetterBoxsModels)
{
    // The fade kind's models: letter box halves at the top and bottom
    // centre, an iris in the centre.
    kSceneDatabase db;
    using PropModel = hudmodeltest::ModelElement<kPropElement, kPropInstance>;
    PropModel top{db}, bottom{db}, iris{db};
    auto* archetype = const_cast<aHudFadeArchetype*>(
        static_cast<const aHudFadeArchetype*>(imp().getHudFade()->getArchetype()));
    archetype->addFade(aHudFadeData(&top, kToken("letter_top"), Loc::TOP_CENTRE));
    archetype->addFade(aHudFadeData(&bottom, kToken("letter_bottom"), Loc::BOTTOM_CENTRE));
    archetype->addFade(aHudFadeData(&iris, kToken("iris"), Loc::MIDDLE_CENTRE));
    // As the prototype's load would have held them; its release lets go.
    for (PropModel* model : {&top, &bottom, &iris})
        model->loadAssets();

    hud().fadeOutActivate(0, aHudComponent::getFadeNameSpectator(), false);
    ASSERT_EQ(fadeNames(screen()), "spectator_top+ spectator_bottom+");
    const aHudFade& topHalf = *screen().getFades()[0];
    const aHudFade& bottomHalf = *screen().getFades()[1];
    ASSERT_EQ(topHalf.getModels().getCount(), 1);
    ASSERT_EQ(bottomHalf.getModels().getCount(), 1);
    EXPECT_EQ(top.made.size(), 1u);
    EXPECT_EQ(bottom.made.size(), 1u);
    EXPECT_TRUE(iris.made.empty());

    // Placed at their locations' anchors on the plane of viewport 0, a full
    // 4:3 screen (plane height 0.75).
    hud().viewportDataSet(0, 0.0f, 0.0f, 1.0f, 1.0f, 4.0f / 3.0f, kCameraParams());
    const kTransform& upper = topHalf.getModels()[0].first->getPendingTransform();
    const kTransform& lower = bottomHalf.getModels()[0].first->getPendingTransform();
    EXPECT_FLOAT_EQ(upper.x, -150.0f);
    EXPECT_FLOAT_EQ(upper.z, 0.375f);
    EXPECT_FLOAT_EQ(lower.z, -0.375f);
    // The HUD goes while the models it names still exist.
    made.reset();
    db.flush();
}
} // namespace
