// Model overlays: a timed overlay finishes once its remaining time is below 0 (not at 0), an untimed one
// never; the chosen model plays its animation looping and, untimed, is listened to; an unlisted name shows no
// model; the archetype's model and name lists must be as long as each other.
#include <gtest/gtest.h>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/HudSystem/aHudSystem_Nif.h"
#include "tests/game/HudSystem/aHudSystem_ModelTestSupport.h"

namespace
{
using namespace hudmodeltest;
using PropModel = ModelElement<kPropElement, kPropInstance>;

// The fixture lists two models, star and medal, in an archetype and makes one prototype from it.
// Tests get their overlays from overlay(), which clones the prototype, sets it up and activates
// it, and they delete those clones themselves. What an overlay did with its model is read from the
// instances that star.made and medal.made record, and these stay readable until the scene database
// is flushed.
class Nif : public ::testing::Test
{
protected:
    void SetUp() override
    {
        archetype.addNif(&star, kToken("star"));
        archetype.addNif(&medal, kToken("medal"));
        kString err;
        prototype = static_cast<aHudNif*>(archetype.instantiateHudElement(record, err));
        ASSERT_NE(prototype, nullptr);
    }
    void TearDown() override
    {
        // The flush deletes instances that hold a reference to their element, so it has to run
        // here, while star and medal still exist. db is declared before them and so is destroyed
        // after them.
        delete prototype;
        db.flush();
    }
    aHudNif* overlay(const char* name, float duration)
    {
        auto* nif = static_cast<aHudNif*>(prototype->clone());
        nif->hudNifSet(kToken(name), kToken("spin"));
        // A negative duration leaves durationSet() uncalled, which is how a test asks for an
        // untimed overlay. Zero still counts as timed.
        if (duration >= 0.0f)
            nif->durationSet(duration);
        nif->activate();
        nif->setDriverStateActive();
        nif->setFadeEnabled(false);
        return nif;
    }

    kSceneDatabase db;
    PropModel star{db}, medal{db};
    aHudNifArchetype archetype;
    kGameObjectRecord record;
    aHudNif* prototype = nullptr;
};

TEST_F(Nif, ATimedOverlayFinishesOnlyWhenItsTimeIsBelowZero)
{
    struct Case
    {
        float duration;
        int ticks;
        bool finished;
    };
    // With ticks of 0.5 s, 2 s less 4 ticks is exactly 0 and not finished, while the fifth tick
    // gives -0.5 and finishes. A duration of 0 is likewise unfinished until its first tick.
    const Case cases[] = {{2.0f, 4, false}, {2.0f, 5, true}, {0.0f, 0, false}, {0.0f, 1, true}};
    for (const Case& c : cases)
    {
        aHudNif* nif = overlay("medal", c.duration);
        for (int i = 0; i < c.ticks; ++i)
            nif->tick(0.5f);
        EXPECT_EQ(nif->hasFinishedAnimation(), c.finished) << c.duration << " s, " << c.ticks << " ticks";
        nif->deactivate();
        delete nif;
    }
}

TEST_F(Nif, AnUntimedOverlayLoopsItsModelAndNeverFinishes)
{
    aHudNif* nif = overlay("medal", -1.0f);
    ASSERT_EQ(medal.made.size(), 1u);
    kPropInstance* model = medal.made[0];
    EXPECT_EQ(nif->getModel(), model);
    EXPECT_EQ(model->getCurrentAnimation(), kToken("spin"));
    EXPECT_TRUE(model->getCurrentParams().m_loop);
    ASSERT_EQ(model->getAnimationListeners().getCount(), 1);
    for (int i = 0; i < 100; ++i)
        nif->tick(1.0f);
    EXPECT_FALSE(nif->hasFinishedAnimation());
    // Deactivation takes the listener off, forgets the model and asks for its destruction. The
    // local pointer can still be read afterwards because the instance is deleted only by the flush
    // in TearDown().
    nif->deactivate();
    EXPECT_EQ(model->getAnimationListeners().getCount(), 0);
    EXPECT_EQ(nif->getModel(), nullptr);
    EXPECT_NE(model->getRequests() & kInstance::REQUEST_DESTROY, 0u);
    delete nif;

    aHudNif* timed = overlay("star", 3.0f);
    EXPECT_EQ(star.made[0]->getAnimationListeners().getCount(), 0) << "a timed overlay is not listened to";
    timed->deactivate();
    delete timed;
}

TEST_F(Nif, AnUnlistedNameShowsNoModel)
{
    // "trophy" is in neither entry of the archetype, so no element is asked for an instance, and
    // the tick below has to work with a null model.
    aHudNif* nif = overlay("trophy", 1.0f);
    EXPECT_EQ(nif->getModel(), nullptr);
    EXPECT_TRUE(star.made.empty() && medal.made.empty());
    nif->tick(0.5f);
    EXPECT_EQ(archetype.getNifIndex(kToken("trophy")), -1);
    // The two entries have indices 0 and 1, so 2 is one past the end. The -1 that getNifIndex()
    // gives for an unlisted name can be passed on and yields null.
    EXPECT_EQ(archetype.getNifElement(2), nullptr);
    EXPECT_EQ(archetype.getNifElement(-1), nullptr);
    delete nif;
}

TEST(NifArchetype, ModelAndNameListsMustMatch)
{
    kSceneDatabase db;
    PropModel a(db), b(db), c(db);
    ktArray<kElement*> models;
    models.add(&a);
    models.add(&b);
    models.add(&c);
    ktArray<kToken> names;
    names.add(kToken("a"));
    names.add(kToken("b"));
    ItemRecord record;
    setDriverItems(record);
    record.set("itemElements", models).set("itemElementsNames", names);
    kString err;
    aHudNifArchetype refused;
    EXPECT_FALSE(refused.initialise(record, err));
    EXPECT_STREQ(err.c_str(), "text count miss-match");

    names.add(kToken("c"));
    record.set("itemElementsNames", names);
    aHudNifArchetype accepted;
    // err still holds the text of the refused attempt, which would otherwise be printed if this
    // one failed.
    err = "";
    EXPECT_TRUE(accepted.initialise(record, err)) << err.c_str();
    EXPECT_EQ(accepted.getNifIndex(kToken("c")), 2);
    EXPECT_EQ(accepted.getNifElement(1), &b);
}
} // namespace
