// The reticule: shown only while wanted, not hidden and in front of the camera; a target behind the camera or
// level with it hides the model and leaves it where it was; a target at the screen's centre puts the model at
// the viewport's position with half its scale; a clone makes its own model; the element item is optional.
#include <gtest/gtest.h>

#include <vector>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/HudSystem/aHudSystem_Reticule.h"
#include "tests/game/HudSystem/aHudSystem_ModelTestSupport.h"

namespace
{
using namespace hudmodeltest;
using ReticuleElement = ModelElement<kElement, kRenderableInstance>;

// A reticule is visible when three things agree: it is wanted, it is not hidden, and its target is
// in front of the camera. Tests activate it, which makes the model, then give the target with
// updateWorldPosition() and have it projected by updateScreenPosition(), in that order. The
// outcome is read from the model's pending transform and property mask, so no flush is needed
// before checking. The last test runs without an element, where no model exists.
class Reticule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        archetype.setReticuleElement(&element);
        kString err;
        reticule = static_cast<aHudReticule*>(archetype.instantiateHudElement(record, err));
        ASSERT_NE(reticule, nullptr);
    }
    void TearDown() override
    {
        // The flush comes while element, which the instances refer to, is still alive.
        delete reticule;
        db.flush();
    }
    kInstance* model() { return reticule->getInstance(); }

    kSceneDatabase db;
    ReticuleElement element{db};
    aHudReticuleArchetype archetype;
    kGameObjectRecord record;
    aHudReticule* reticule = nullptr;
    // At the origin looking along +y with z up.
    kCameraParams camera{kVectorF3(0, 0, 0),
                         kVectorF3(0, 10, 0),
                         kVectorF3(0, 0, 1),
                         0.1f,
                         100.0f,
                         1.0f,
                         1.0f,
                         kViewport::FULLSCREEN,
                         kCameraParams::PROJECTION_PERSPECTIVE};
    // The three coordinates differ so that swapped axes would show, and the scale of 2 makes the
    // expected half scale 1.
    kTransform viewport{kVectorF3(1, 2, 3), 2.0f, kQuatF4(0, 0, 0, 1)};
};

TEST_F(Reticule, ShowsOnlyWhenWantedAndNotHidden)
{
    reticule->activate();
    ASSERT_NE(model(), nullptr);
    reticule->updateWorldPosition(kVectorF3(0, 10, 0));
    reticule->updateScreenPosition(viewport, 4.0f, 3.0f, camera);
    EXPECT_FALSE(shown(model())) << "not wanted yet";
    // The change reaches the model at once, without another updateScreenPosition().
    reticule->setReticuleVisible(true);
    EXPECT_TRUE(shown(model()));
    reticule->hide(true);
    EXPECT_FALSE(shown(model()));
    // Hiding does not clear the wish to be shown, so lifting it is enough to bring the model back.
    reticule->hide(false);
    EXPECT_TRUE(shown(model()));
    EXPECT_TRUE(reticule->isVisible());
}

TEST_F(Reticule, ATargetAtTheScreenCentreSitsOnTheViewportAtHalfScale)
{
    reticule->activate();
    reticule->setReticuleVisible(true);
    // The target lies on the camera's line of sight, so its offset from the screen's centre is
    // zero and the viewport's position is expected unchanged.
    reticule->updateWorldPosition(kVectorF3(0, 10, 0));
    reticule->updateScreenPosition(viewport, 4.0f, 3.0f, camera);
    const kTransform& at = model()->getPendingTransform();
    EXPECT_FLOAT_EQ(at.getTranslate().x, 1.0f);
    EXPECT_FLOAT_EQ(at.getTranslate().y, 2.0f);
    EXPECT_FLOAT_EQ(at.getTranslate().z, 3.0f);
    EXPECT_FLOAT_EQ(at.getScale(), 1.0f);
}

TEST_F(Reticule, ATargetBehindOrLevelWithTheCameraHidesTheModelWithoutMovingIt)
{
    reticule->activate();
    reticule->setReticuleVisible(true);
    reticule->updateWorldPosition(kVectorF3(0, 10, 0));
    reticule->updateScreenPosition(viewport, 4.0f, 3.0f, camera);
    // This is a copy, not a reference, since it is compared with the model's transform after later
    // updates.
    const kTransform placed = model()->getPendingTransform();
    struct Case
    {
        const char* name;
        kVectorF3 target;
    };
    // The camera looks along +y, so y is the depth: -5 is behind, and 0 is in the camera's plane,
    // where a perspective projection would divide by zero.
    const Case cases[] = {{"behind", kVectorF3(0, -5, 0)}, {"in the camera plane", kVectorF3(3, 0, 1)}};
    // A different viewport from the one used before, so that a placement made by mistake would
    // change the transform and be noticed.
    const kTransform elsewhere{kVectorF3(9, 9, 9), 1.0f, kQuatF4(0, 0, 0, 1)};
    for (const Case& c : cases)
    {
        reticule->updateWorldPosition(c.target);
        reticule->updateScreenPosition(elsewhere, 4.0f, 3.0f, camera);
        EXPECT_FALSE(reticule->isVisible()) << c.name;
        EXPECT_FALSE(shown(model())) << c.name;
        EXPECT_EQ(model()->getPendingTransform(), placed) << c.name;
    }
    // The reticule is not asked for again: the wish to be shown outlasts the time spent behind the
    // camera.
    reticule->updateWorldPosition(kVectorF3(0, 10, 0));
    reticule->updateScreenPosition(viewport, 4.0f, 3.0f, camera);
    EXPECT_TRUE(shown(model())) << "back in front";
}

TEST_F(Reticule, AClonesMakesItsOwnModelAndDeactivationReleasesIt)
{
    aHudBase* copy = reticule->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getArchetype(), &archetype);
    // The order of activation decides the indices: made[0] belongs to the original and made[1] to
    // the copy. Releasing the copy's model must therefore mark made[1].
    reticule->activate();
    copy->activate();
    ASSERT_EQ(element.made.size(), 2u);
    EXPECT_EQ(static_cast<aHudReticule*>(copy)->getInstance(), element.made[1]);
    copy->deactivate();
    EXPECT_EQ(static_cast<aHudReticule*>(copy)->getInstance(), nullptr);
    EXPECT_NE(element.made[1]->getRequests() & kInstance::REQUEST_DESTROY, 0u);
    delete copy;
}

TEST_F(Reticule, AnimationsPlayOnlyOnAnAnimatedModel)
{
    reticule->activate();
    reticule->animationSet(kToken("lock"), true); // a plain renderable model ignores it

    ModelElement<kPropElement, kPropInstance> prop(db);
    archetype.setReticuleElement(&prop);
    // The element is taken from the archetype on activation, so this second call is what makes the
    // prop model.
    reticule->activate();
    ASSERT_EQ(prop.made.size(), 1u);
    reticule->animationSet(kToken("lock"), true);
    EXPECT_EQ(prop.made[0]->getCurrentAnimation(), kToken("lock"));
    EXPECT_TRUE(prop.made[0]->getCurrentParams().m_loop);
    EXPECT_FLOAT_EQ(prop.made[0]->getCurrentParams().m_blendLength, 0.1f);
    reticule->animationSet(kToken("idle"), false);
    EXPECT_FALSE(prop.made[0]->getCurrentParams().m_loop);
    // prop is local to this test and is gone before TearDown() runs, so its instance has to be
    // released and flushed here.
    reticule->deactivate();
    db.flush(); // before the element goes
}

TEST(ReticuleArchetype, TheElementItemIsOptional)
{
    kString err;
    aHudReticuleArchetype without;
    ItemRecord record;
    EXPECT_TRUE(without.initialise(record, err));
    EXPECT_STREQ(err.c_str(), "");
    EXPECT_EQ(without.getReticuleElement(), nullptr);

    kSceneDatabase db;
    ReticuleElement element(db);
    // The archetype read earlier keeps its null element, as it was initialised before this item
    // was added.
    record.set("reticule", static_cast<kElement*>(&element));
    aHudReticuleArchetype with;
    EXPECT_TRUE(with.initialise(record, err));
    EXPECT_EQ(with.getReticuleElement(), &element);

    // Without an element every operation works on the flags alone.
    kGameObjectRecord objectRecord;
    aHudBase* made = without.instantiateHudElement(objectRecord, err);
    auto* reticule = static_cast<aHudReticule*>(made);
    reticule->activate();
    reticule->setReticuleVisible(true);
    // No target or screen position was ever given, so a reticule that has not been placed yet does
    // not count as behind the camera.
    EXPECT_TRUE(reticule->isVisible());
    EXPECT_EQ(reticule->getInstance(), nullptr);
    delete made;
}
} // namespace
