// The tug-of-war prop and its challenges: the type data and its errors, the
// three triggers, one contest per entry into the sphere, bones (missing and
// real), a prop without a model, the outcome events, a computer player, and
// a prop destroyed mid-contest.
#include <gtest/gtest.h>

#include <cmath>

#include <gmock/gmock.h>

#include "aTOWSystem_TOWSupport.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"
#include "game/TOWSystem/aTOWSystem_Archetypes.h"
#include "game/TOWSystem/aTOWSystem_TOWComponent.h"
#include "game/TOWSystem/aTOWSystem_TOWManager.h"
#include "game/TOWSystem/aTOWSystem_TugOfWarProp.h"

using namespace towtest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace towtest
{
// Records the outcome events of the props it watches.
class tOutcomeWatcher : public objtest::kTestThing
{
public:
    void onWin(kGameObject* prop, kGameObject* who) { note("win", prop, who); }
    void onLose(kGameObject* prop, kGameObject* who) { note("lose", prop, who); }
    void note(const char* what, kGameObject* prop, kGameObject* who)
    {
        g_log.push_back(std::string(what) + " " + (prop ? prop->getName().str() : "null") + " " +
                        (who ? who->getName().str() : "null"));
    }
    void watch(kGameObject& prop)
    {
        const kMessageVariantArray none;
        kEventFuncCallback win(ktMessageFunc(this, &tOutcomeWatcher::onWin, getHeap()));
        EXPECT_TRUE(prop.registerEventCallback(win, *this, kToken("onTugOfWarWin"), none, true));
        kEventFuncCallback lose(ktMessageFunc(this, &tOutcomeWatcher::onLose, getHeap()));
        EXPECT_TRUE(prop.registerEventCallback(lose, *this, kToken("onTugOfWarLose"), none, true));
    }
};
} // namespace towtest

OBJTEST_THING_ARCHETYPE(tOutcomeWatcherArchetype, towtest::tOutcomeWatcher)

namespace
{
using tItems = std::map<std::string, std::string>;

constexpr float PROP_DT = 1.0f / 60.0f;

class TugOfWarProp : public TOWFixture
{
protected:
    void SetUp() override
    {
        TOWFixture::SetUp();
        registerFactory_aTugOfWarPropArchetype();
        registerFactory_tOutcomeWatcherArchetype();
    }
    std::string ddf(const tItems& replace) { return towPropDDF(replace); }
    // The prop "T" at the origin (watched by "W") and the contestants.
    aTugOfWarProp* make(const tItems& replace = {})
    {
        startContestants({{"Prop", ddf(replace)}, {"Watcher", objtest::ddfText("tOutcomeWatcher")}});
        addRecord("Prop", "T", 1);
        addRecord("Watcher", "W", 5);
        if (startProps() != K_RESULT_SUCCEEDED)
            return nullptr;
        auto* tow = prop<aTugOfWarProp>("T");
        if (tow)
            prop<tOutcomeWatcher>("W")->watch(*tow);
        takeLog();
        return tow;
    }
    std::string error(const tItems& replace)
    {
        startContestants({{"Prop", ddf(replace)}});
        return typeError("Prop");
    }
    // Ticks the system until no contest runs (at most 200 ticks).
    void runOut()
    {
        for (int i = 0; i < 200 && !system().getManagers().isEmpty(); ++i)
            system().tick(PROP_DT);
    }
};

TEST_F(TugOfWarProp, TypeErrorsNameTheFileAndTheItem)
{
    const struct
    {
        tItems replace;
        const char* message;
    } rows[] = {
        {{{"challengeStyle", "string challengeStyle = \"fast\";"}},
         "Challenge style named FAST is not recognized. Options are STANDARD and TIMED"},
        {{{"triggerMethod", "string triggerMethod = \"push\";"}},
         "Start action named PUSH is not recognized. Options are ACTION, WHACK and COLLIDE"},
        {{{"challengeStyle", "string challengeStyle = \"Timed\";"}, {"towStartTime", ""}},
         "Could not get item: towStartTime"},
        {{{"towInputMechanic", "string towInputMechanic = \"buttonsequence\";"}},
         "towInputMechanic: no input mechanic named buttonsequence"},
        {{{"towDuration", "float towDuration = 0.0;"}}, "towDuration must be above 0"},
        {{{"triggerMethod", "string triggerMethod = \"collide\";"}, {"triggerSphereOffset", ""}},
         "Could not get item: triggerSphereOffset"},
    };
    for (const auto& row : rows)
    {
        const std::string text = error(row.replace);
        EXPECT_THAT(text, HasSubstr(row.message));
        EXPECT_EQ(text.rfind("Prop: ", 0), 0u) << text;
        restart();
    }
    for (const char* good : {"cOlLiDe", "WHACK", "Action"})
    {
        EXPECT_EQ(error({{"triggerMethod", std::string("string triggerMethod = \"") + good + "\";"}}), "")
            << good;
        restart();
    }
    EXPECT_EQ(error({{"towInputMechanic", "string towInputMechanic = \"ButtonSequence\";"}}), "");
}

TEST_F(TugOfWarProp, ActionStartsAContestAndTheOutcomeIsBroadcast)
{
    aTugOfWarProp* tow = make();
    ASSERT_NE(tow, nullptr);
    EXPECT_TRUE(tow->shouldAllowAction(contestant("A")));
    tow->onAction(contestant("A"));
    ASSERT_EQ(system().getManagers().getCount(), 1);
    for (int i = 0; i < 3; ++i)
        system().tick(PROP_DT);
    EXPECT_TRUE(tow->isInteracting());
    // Bones the model lacks place the participant at the prop; the first
    // participant holds the first bone.
    EXPECT_THAT(takeLog(), ElementsAre("A can", "A enter", "A listen", "A place 0 0", "A attach 1 b1"));
    // Each press is worth 0.5: from 0.5 the value drops below 0 in two ticks.
    contestant("A").pressed = "P";
    runOut();
    EXPECT_FALSE(tow->isInteracting());
    EXPECT_THAT(takeLog(), ElementsAre("A detach 1", "win T A", "A exit", "A unlisten"));
    const auto& archetype = static_cast<const aTugOfWarPropArchetype&>(*tow->getArchetype());
    EXPECT_STREQ(archetype.getParticipantAttachmentBone(3).str(), "b1");
}

// The prop's model slot, so a test can take the model away.
struct tPropParts : aProp
{
    static constexpr auto MODEL = &tPropParts::m_model;
};

TEST_F(TugOfWarProp, TheParticipantStandsAtAndHoldsTheFirstOfTwoRealBones)
{
    // The model's bones: "arm" at (1, 0, 0), its child "hand" two along y
    // from it, at (1, 2, 0).
    aTugOfWarProp* tow = make({{"participantBones", "string[] participantBones = {\"hand\", \"arm\"};"},
                               {"towAnimTrigger", "string towAnimTrigger = \"walk\";"}});
    ASSERT_NE(tow, nullptr);
    ASSERT_NE(tow->getModel(), nullptr);
    // The prop at (3, 0, 0), turned a quarter counter-clockwise about z.
    const float half = std::sqrt(0.5f);
    tow->setTransform(kTransform(kVectorF3(3.0f, 0.0f, 0.0f), 1.0f, kQuatF4(0.0f, 0.0f, half, half)));
    // The model's bones are known once it has loaded and is active.
    for (int i = 0; i < 8 && !tow->getModel()->isActive(); ++i)
        frame();
    ASSERT_TRUE(tow->getModel()->isActive());
    tow->onAction(contestant("A"));
    for (int i = 0; i < 3; ++i)
        system().tick(PROP_DT);
    EXPECT_THAT(takeLog(), ::testing::IsSupersetOf({"A attach 1 hand"}));
    // The hand turned: (-2, 1, 0), then moved by the prop's place.
    const kTransform& placed = contestant("A").placed;
    EXPECT_NEAR(placed.x, 1.0f, 1e-5f);
    EXPECT_NEAR(placed.y, 1.0f, 1e-5f);
    EXPECT_NEAR(placed.z, 0.0f, 1e-5f);
    // The prop's own loop is driven by the struggle value: 0.5 and one tick.
    system().tick(PROP_DT);
    kPropInstance* model = tow->getModel();
    EXPECT_EQ(model->getCurrentAnimation(), kToken("walk"));
    EXPECT_TRUE(model->getCurrentParams().m_manual);
    EXPECT_FALSE(model->getCurrentParams().m_loop);
    EXPECT_NEAR(model->getManualFraction(), 0.5f + PROP_DT, 1e-5f);
}

TEST_F(TugOfWarProp, APropWithoutAModelStillStartsContests)
{
    aTugOfWarProp* tow = make({{"towAnimTrigger", "string towAnimTrigger = \"walk\";"},
                               {"towStartAnimTrigger", "string towStartAnimTrigger = \"once\";"},
                               {"towStartAnimParticipant", "string towStartAnimParticipant = \"pS\";"}});
    ASSERT_NE(tow, nullptr);
    kPropInstance*& model = tow->*tPropParts::MODEL;
    kPropInstance* const kept = model;
    model = nullptr;
    tow->onAction(contestant("A"));
    for (int i = 0; i < 3; ++i)
        system().tick(PROP_DT);
    contestant("A").end("pS");
    // No bone places anybody, and the prop's animations go nowhere.
    EXPECT_THAT(takeLog(), ElementsAre("A can", "A enter", "A listen", "A attach 1 b1", "A anim pS"));
    EXPECT_TRUE(tow->isInteracting());
    contestant("A").pressed = "P";
    runOut();
    EXPECT_THAT(takeLog(), ElementsAre("A detach 1", "win T A", "A exit", "A unlisten"));
    EXPECT_NE(kept->getCurrentAnimation(), kToken("walk"));
    EXPECT_NE(kept->getCurrentAnimation(), kToken("once"));
    model = kept;
}

TEST_F(TugOfWarProp, AComputerPlayerPressesEveryTick)
{
    aTugOfWarProp* tow = make({{"towStartTime", "float towStartTime = 0.9;"}});
    contestant("A").computer = true;
    tow->onAction(contestant("A"));
    runOut();
    EXPECT_THAT(takeLog(), ::testing::Contains("win T A"));
}

TEST_F(TugOfWarProp, WhackNeverDamagesAndStartsAContestForTheAttacker)
{
    aTugOfWarProp* tow = make({{"triggerMethod", "string triggerMethod = \"whack\";"}});
    ASSERT_NE(tow, nullptr);
    EXPECT_FALSE(tow->shouldAllowAction(contestant("A")));
    tow->sufferDamage(contestant("B").getID(), aDamageMask(), kVectorF3(), 10.0f, kToken("BODY"));
    tow->sufferDamage(999, aDamageMask(), kVectorF3(), 10.0f, kToken("BODY"));
    ASSERT_EQ(system().getManagers().getCount(), 1);
    EXPECT_THAT(takeLog(), ElementsAre("B can", "B enter"));
    EXPECT_FALSE(tow->isDying());
    // Something that is no participant starts a contest nobody joins.
    tow->sufferDamage(manager.getGameObject(kToken("X"))->getID(), aDamageMask(), kVectorF3(), 10.0f,
                      kToken("BODY"));
    EXPECT_EQ(system().getManagers().getCount(), 2);
    system().tick(PROP_DT);
    EXPECT_EQ(system().getManagers().getCount(), 1);
}

TEST_F(TugOfWarProp, OneContestPerEntryIntoTheSphere)
{
    aTugOfWarProp* tow = make({{"triggerMethod", "string triggerMethod = \"COLLIDE\";"}});
    ASSERT_NE(tow, nullptr);
    ASSERT_NE(tow->getTriggerSphereInstance(), nullptr);
    placePlayer("A", kVectorF3(8.0f, 8.0f, 0.0f));
    contestant("A").mayEnter = false; // keeps the contests empty: only starts count
    const auto starts = [&]
    {
        int count = 0;
        for (const std::string& line : takeLog())
            count += line == "A can";
        return count;
    };
    // The sphere sits 2 along the prop's x axis.
    placePlayer("A", kVectorF3(2.0f, 0.0f, 0.0f));
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_EQ(starts(), 1);
    placePlayer("A", kVectorF3(8.0f, 8.0f, 0.0f));
    frame();
    frame();
    placePlayer("A", kVectorF3(2.0f, 0.0f, 0.0f));
    frame();
    frame();
    EXPECT_EQ(starts(), 1);
    placePlayer("A", kVectorF3(-2.0f, 0.0f, 0.0f)); // the other side: outside
    frame();
    frame();
    EXPECT_EQ(starts(), 0);
}

TEST_F(TugOfWarProp, AnObjectOnItsWayOutStartsNothing)
{
    // Destroyed while its shape still touches the sphere: the contacts come
    // before the object goes, the prop's tick after.
    aTugOfWarProp* tow = make({{"triggerMethod", "string triggerMethod = \"COLLIDE\";"}});
    ASSERT_NE(tow, nullptr);
    placePlayer("A", kVectorF3(2.0f, 0.0f, 0.0f));
    manager.destroyGameObject(contestant("A"));
    frame();
    frame();
    EXPECT_TRUE(system().getManagers().isEmpty());
    EXPECT_THAT(takeLog(), IsEmpty());
}

// A shape whose listener destroys the object named victim when it touches it
// (a projectile's own shape destroys its projectile so).
struct tDestroyingShape : kABCCollisionListener
{
    tDestroyingShape(kGameObjectManager& manager_, const char* victim_) : manager(manager_), victim(victim_)
    {
    }
    std::ptrdiff_t getThunk(const char*) const override { return -1; }
    void onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener* other,
                   const kContactData&) override
    {
        kGameObject* object = internal_query_concrete<kGameObject>("kABCCollisionListener", other);
        if (object && object->getName() == victim && !object->isDying())
            manager.destroyGameObject(*object);
    }
    kGameObjectManager& manager;
    kToken victim;
    kCollisionInstance* shape = nullptr;
};

TEST_F(TugOfWarProp, AnObjectDestroyedLaterInTheSameCollisionPassStartsNothing)
{
    // A second shape at the prop's sphere, made before the prop (its contacts
    // come after the sphere's in the collision pass), destroys "A": the prop
    // has listed A by then, and the manager deletes A before the prop ticks.
    // "B" touches both and is left alone: it still starts its contest.
    tDestroyingShape destroyer(manager, "A");
    destroyer.shape = static_cast<kCollisionInstance*>(
        bodyCollision->loadCollisionSphere(1.0f, 0, flattest::mask("Player"))
            ->createInstance(kTransform(kVectorF3(2.0f, 0.0f, 0.0f), 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f))));
    destroyer.shape->setListener(&destroyer);
    destroyer.shape->submitActivationTransaction();
    aTugOfWarProp* tow = make({{"triggerMethod", "string triggerMethod = \"COLLIDE\";"}});
    ASSERT_NE(tow, nullptr);
    placePlayer("A", kVectorF3(2.0f, 0.0f, 0.0f));
    placePlayer("B", kVectorF3(2.0f, 0.25f, 0.0f));
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(prop("A"), nullptr);
    const std::vector<std::string> log = takeLog();
    EXPECT_THAT(log, ::testing::Not(::testing::Contains(HasSubstr("A "))));
    EXPECT_THAT(log, ::testing::IsSupersetOf({"B can", "B enter"}));
    ASSERT_EQ(system().getManagers().getCount(), 1);
    EXPECT_EQ(static_cast<aTOWManager_Standard*>(system().getManagers()[0])->getParticipantCount(), 1);
    destroyer.shape->setListener(nullptr);
    destroyer.shape->submitDestroyTransaction();
    flush();
}

TEST_F(TugOfWarProp, PropDestroyedMidContestLetsItsParticipantsGo)
{
    aTugOfWarProp* tow = make();
    tow->onAction(contestant("A"));
    for (int i = 0; i < 4; ++i)
        system().tick(PROP_DT);
    takeLog();
    manager.destroyGameObject(*tow);
    frame();
    EXPECT_THAT(takeLog(), ElementsAre("A unlisten", "A detach 1", "A exit"));
    system().tick(PROP_DT);
    EXPECT_TRUE(system().getManagers().isEmpty());
}

TEST_F(TugOfWarProp, AnotherParticipantJoinsItsOwnContest)
{
    aTugOfWarProp* tow = make({{"challengeStyle", "string challengeStyle = \"TIMED\";"}});
    tow->onAction(contestant("A"));
    tow->onAction(contestant("B"));
    ASSERT_EQ(system().getManagers().getCount(), 2);
    EXPECT_EQ(system().getManagers()[0]->typeinfo(), &aTOWManager_Timed::s_typeinfo);
    runOut();
    // Neither pressed: the time runs out and they lose.
    EXPECT_THAT(takeLog(), ::testing::IsSupersetOf({"lose T A", "lose T B"}));
}

TEST_F(TugOfWarProp, ChallengePairsTransformsAndIsConfiguredWhenAnyoneJoined)
{
    aTugOfWarProp* tow = make({{"towStartTime", "float towStartTime = 0.75;"}});
    ASSERT_NE(tow, nullptr);
    const auto& archetype = static_cast<const aTugOfWarPropArchetype&>(*tow->getArchetype());
    ktArray<kGameObject*> objects;
    objects.add(&contestant("A"));
    objects.add(&contestant("B"));
    objects.add(manager.getGameObject(kToken("X"))); // refused, and last
    ktArray<kTransform> transforms;
    transforms.add(kTransform(kVectorF3(3.0f, 0.0f, 0.0f), 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f)));
    tTrigger trigger;
    EXPECT_TRUE(archetype.getTOWComponent()->startTOW(&trigger, objects, transforms));
    auto* contest = static_cast<aTOWManager_Standard*>(system().getManagers().tail());
    EXPECT_EQ(contest->getParticipantCount(), 2);
    for (int i = 0; i < 3; ++i)
        system().tick(PROP_DT);
    EXPECT_EQ(contest->getState(), aTOWManager_Standard::STATE_STRUGGLE);
    EXPECT_FLOAT_EQ(contest->getTOWValue(), 0.75f);
    // Only the first participant had a transform.
    const std::vector<std::string> log = takeLog();
    EXPECT_THAT(log, ::testing::Contains("A place 3 0"));
    EXPECT_THAT(log, ::testing::Not(::testing::Contains(::testing::StartsWith("B place"))));
    contest->abandon();
}
} // namespace
