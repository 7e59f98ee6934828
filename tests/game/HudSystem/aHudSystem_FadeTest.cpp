// Fades: the models of one fade name anchored per layout location (distinct locations in the models' order,
// placement by location, nothing for a location without models), the finished flag (true before any
// animation, cleared by a start, set by the first end), clones copying the name but not the models, hiding
// (models hidden until their fade animation starts), and the archetype's three lists.
#include <gtest/gtest.h>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/HudSystem/aHudSystem_Fade.h"
#include "tests/game/HudSystem/aHudSystem_ModelTestSupport.h"

namespace
{
using namespace hudmodeltest;
using PropModel = ModelElement<kPropElement, kPropInstance>;

class Fade : public ::testing::Test
{
protected:
    // "box" has models at locations 1, 7, 1; "iris" one model at 4.
    void SetUp() override
    {
        archetype.addFade(aHudFadeData(&top, kToken("box"), 1));
        archetype.addFade(aHudFadeData(&bottom, kToken("box"), 7));
        archetype.addFade(aHudFadeData(&iris, kToken("iris"), 4));
        archetype.addFade(aHudFadeData(&top, kToken("box"), 1));
        kString err;
        prototype = static_cast<aHudFade*>(archetype.instantiateHudElement(record, err));
        ASSERT_NE(prototype, nullptr);
    }
    void TearDown() override
    {
        delete prototype;
        db.flush();
    }
    aHudFade* activeClone(const char* name)
    {
        prototype->setFadeName(kToken(name));
        auto* fade = static_cast<aHudFade*>(prototype->clone());
        fade->activate();
        return fade;
    }

    kSceneDatabase db;
    PropModel top{db}, bottom{db}, iris{db};
    aHudFadeArchetype archetype;
    kGameObjectRecord record;
    aHudFade* prototype = nullptr;
};

TEST_F(Fade, LocationsAreCountedOnceInTheModelsOrder)
{
    aHudFade* fade = activeClone("box");
    ASSERT_EQ(fade->getModels().getCount(), 3);
    EXPECT_EQ(fade->getLayoutCount(), 2);
    EXPECT_EQ(fade->getLayout(0), 1);
    EXPECT_EQ(fade->getLayout(1), 7);
    EXPECT_EQ(fade->getLayout(2), 9);
    delete fade;
}

TEST_F(Fade, PlacementMovesOnlyTheModelsOfTheLocation)
{
    aHudFade* fade = activeClone("box");
    const kTransform there{kVectorF3(5, 0, 2), 1.0f, kQuatF4(0, 0, 0, 1)};
    fade->setTransformLayout(1, there);
    EXPECT_EQ(top.made[0]->getPendingTransform(), there);
    EXPECT_EQ(top.made[1]->getPendingTransform(), there);
    EXPECT_EQ(bottom.made[0]->getPendingTransform(), kTransform());
    EXPECT_EQ(bottom.made[0]->getRequests() & kInstance::REQUEST_TRANSFORM, 0u);

    fade->setTransformLayout(3, there);
    EXPECT_EQ(bottom.made[0]->getRequests() & kInstance::REQUEST_TRANSFORM, 0u) << "no models at 3";
    fade->deactivate();
    EXPECT_EQ(fade->getModels().getCount(), 0);
    EXPECT_NE(bottom.made[0]->getRequests() & kInstance::REQUEST_DESTROY, 0u);
    delete fade;
}

TEST_F(Fade, FinishedUntilStartedAndAgainAtTheFirstEnd)
{
    aHudFade* fade = activeClone("box");
    EXPECT_TRUE(fade->hasFinishedAnimation()) << "nothing started yet";
    fade->fadeInStart();
    EXPECT_FALSE(fade->hasFinishedAnimation());
    for (kPropInstance* model : {top.made[0], bottom.made[0], top.made[1]})
    {
        EXPECT_EQ(model->getCurrentAnimation(), kToken("fadeIn"));
        EXPECT_FALSE(model->getCurrentParams().m_loop);
        ASSERT_EQ(model->getAnimationListeners().getCount(), 1);
        EXPECT_EQ(model->getAnimationListeners()[0], static_cast<kABCAnimationListener*>(fade));
    }
    static_cast<kABCAnimationListener*>(fade)->onAnimationEnd(kToken("fadeIn"));
    EXPECT_TRUE(fade->hasFinishedAnimation()) << "the first model to end finishes the fade";
    fade->setFadingOut(true);
    fade->fadeOutStart();
    EXPECT_FALSE(fade->hasFinishedAnimation());
    EXPECT_TRUE(fade->isFadingOut());
    EXPECT_EQ(bottom.made[0]->getCurrentAnimation(), kToken("fadeOut"));
    fade->deactivate();
    EXPECT_EQ(bottom.made[0]->getAnimationListeners().getCount(), 0);
    delete fade;
}

TEST_F(Fade, ACloneTakesTheNameAndMakesItsOwnModels)
{
    aHudFade* iris1 = activeClone("iris");
    aHudFade* iris2 = activeClone("iris");
    EXPECT_EQ(iris2->getFadeName(), kToken("iris"));
    ASSERT_EQ(iris.made.size(), 2u);
    EXPECT_NE(iris1->getModels()[0].first, iris2->getModels()[0].first);
    EXPECT_EQ(prototype->getModels().getCount(), 0);
    aHudFade* none = activeClone("swipe");
    EXPECT_EQ(none->getModels().getCount(), 0) << "a name without entries has no models";
    none->fadeOutStart();
    EXPECT_FALSE(none->hasFinishedAnimation());

    // Hiding, once both irises' fades have started (before that their
    // models stay hidden, below).
    for (aHudFade* fade : {iris1, iris2})
    {
        fade->fadeInStart();
        static_cast<kABCAnimationListener*>(fade)->onAnimationStart(kToken("fadeIn"));
    }
    iris1->hide(true);
    EXPECT_FALSE(shown(iris.made[0]));
    EXPECT_TRUE(shown(iris.made[1]));
    iris1->hide(false);
    EXPECT_TRUE(shown(iris.made[0]));
    delete iris1;
    delete iris2;
    delete none;
}

// A model stands in its rest pose (for the iris, a black panel over the
// whole viewport) until the animation tick after its activation poses it:
// shown at once, an iris closing over a death began with one black frame.
TEST_F(Fade, ModelsStayHiddenUntilTheirFadeAnimationStarts)
{
    aHudFade* fade = activeClone("box");
    const kPropInstance* models[] = {top.made[0], bottom.made[0], top.made[1]};
    for (const kPropInstance* model : models)
        EXPECT_FALSE(shown(model)) << "made, not yet posed";
    fade->hide(false);
    fade->fadeInStart();
    for (const kPropInstance* model : models)
        EXPECT_FALSE(shown(model)) << "asked for, not yet played";
    static_cast<kABCAnimationListener*>(fade)->onAnimationStart(kToken("fadeIn"));
    for (const kPropInstance* model : models)
        EXPECT_TRUE(shown(model)) << "posed by its fade";
    // The owner's hiding still holds across a start, and a later start
    // (the fade out) keeps them shown.
    fade->hide(true);
    static_cast<kABCAnimationListener*>(fade)->onAnimationStart(kToken("fadeOut"));
    EXPECT_FALSE(shown(top.made[0]));
    fade->hide(false);
    EXPECT_TRUE(shown(top.made[0]));

    // Hidden by its owner before it started: it shows once started only if
    // the owner has shown it meanwhile.
    aHudFade* hidden = activeClone("iris");
    hidden->hide(true);
    hidden->fadeInStart();
    static_cast<kABCAnimationListener*>(hidden)->onAnimationStart(kToken("fadeIn"));
    EXPECT_FALSE(shown(iris.made[0]));
    hidden->hide(false);
    EXPECT_TRUE(shown(iris.made[0]));
    delete hidden;
    delete fade;
}

TEST(FadeArchetype, ReadsThreeListsOfEqualLength)
{
    kSceneDatabase db;
    PropModel prop(db);
    ModelElement<kElement, kRenderableInstance> plain(db);
    ktArray<kElement*> elements;
    elements.add(&prop);
    elements.add(&plain);
    ktArray<kToken> names;
    names.add(kToken("a"));
    names.add(kToken("b"));
    ktArray<std::int32_t> layouts;
    layouts.add(2);
    layouts.add(3);

    ItemRecord record;
    record.set("fadeElements", elements).set("fadeNames", names).set("fadeLayouts", layouts);
    aHudFadeArchetype good;
    kString err;
    EXPECT_TRUE(good.initialise(record, err)) << err.c_str();
    ASSERT_EQ(good.getFades().getCount(), 1) << "the element that is not an animated prop is dropped";
    EXPECT_TRUE(good.getFades()[0] == aHudFadeData(&prop, kToken("a"), 2));
    kPropElement* element = nullptr;
    std::int32_t layout = -1;
    EXPECT_FALSE(good.getData(kToken("a"), 1, element, layout));
    EXPECT_EQ(layout, -1);

    layouts.add(4);
    record.set("fadeLayouts", layouts);
    aHudFadeArchetype mismatched;
    err = "";
    EXPECT_FALSE(mismatched.initialise(record, err));
    EXPECT_STREQ(err.c_str(), "array count don't match");

    record.values.erase("fadeNames");
    aHudFadeArchetype missing;
    err = "";
    EXPECT_FALSE(missing.initialise(record, err));
    EXPECT_STREQ(err.c_str(), "Could not get item: fadeNames");
}
} // namespace
