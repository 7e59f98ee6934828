// The scripted controller in a level of real objects: a path "Route" with
// waypoints along x and a non-path "Rock". Each tick's record is read back
// as text lines (support/aTestSupport_AvatarControl.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"
#include "game/AvatarSystem/aAvatarSystem_ScriptedAvatarController.h"
#include "game/PathSystem/aPathSystem_Path.h"
#include "game/TOWSystem/aTOWSystem_TOWController.h"
#include "support/aTestSupport_AvatarControl.h"

namespace
{
// Runs a scripted controller against a real path object and checks what it writes into the command
// record. The archetype here turns a record into an aPath, and the fixture builds one as Route
// beside a plain Rock before handing the object manager to the controller. A test then gives the
// controller a verb, which only stores a request, and calls tickAt, which starts or continues the
// action and returns the record as text. State carries over between ticks, so the order of verbs
// and ticks in a test is part of what it checks.
class aTestPathArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<aPath>(record, err);
    }
};
} // namespace

TESSAN_DEFINE_TYPEINFO(aTestPathArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(aTestPathArchetype, objtest::kTestThingArchetype)

namespace
{
using tLines = std::vector<std::string>;

class ScriptedControllerTest : public objtest::ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        // The factory must be known before initialise() builds the level, because the Route record
        // names the aTestPath archetype.
        registerFactory_aTestPathArchetype();
        setDDFs({{"Thing", objtest::ddfText("kTestThing")}, {"Route", objtest::ddfText("aTestPath")}});
        // A path reads its route from its record; setRoute below replaces it.
        kGameObjectRecord& route = addRecord("Route", "Route", 1);
        ktArray<kVectorF3> placeholder;
        placeholder.add(kVectorF3(0.0f, 0.0f, 0.0f));
        setValue(route, "pathIsCircular", false);
        setValue(route, "waypointDistanceTolerance", kVectorF3(0.5f, 0.5f, 0.5f));
        setValue(route, "waypoints", placeholder);
        addRecord("Thing", "Rock", 2);
        ASSERT_EQ(initialise(), 1);
        // Objects can be looked up only once initialise() has built them. The cast gives null for
        // anything that is not an aPath, so the assert also shows that the archetype above was
        // used.
        path = tessan_cast<aPath>(manager.getGameObject(kToken("Route")));
        ASSERT_NE(path, nullptr);
        // Open, waypoints 0, 10, 20 along x; within 0.5 on each axis counts.
        ktArray<kVectorF3> waypoints;
        for (float x : {0.0f, 10.0f, 20.0f})
            waypoints.add(kVectorF3(x, 0.0f, 0.0f));
        ASSERT_TRUE(path->setRoute(false, kVectorF3(0.5f, 0.5f, 0.5f), waypoints));

        aControllerCommandStructure record;
        kString message;
        ASSERT_TRUE(controller.initialise(record, message));
        // Initialising the controller must leave the record empty, so no speed or variable is set
        // before the first tick.
        EXPECT_TRUE(avtest::describe(record).empty());
        // The controller receives the object manager here, so this has to come before a verb that
        // finds a path by name.
        controller.onPostCreate(manager, level, collision, 1.0f);
    }
    void TearDown() override
    {
        // The path is let go while the fixture still has its objects. The controller is a member
        // and outlives TearDown, so it would otherwise still hold the path when the base class
        // cleans up.
        controller.releasePatrolPath();
        ObjectFixture::TearDown();
    }

    // One tick with the avatar at x; the record's lines.
    tLines tickAt(float x)
    {
        // Each tick gets a new record, so the lines show what this tick wrote and nothing left
        // from the one before.
        aControllerCommandStructure record;
        kTransform transform;
        transform.setTranslate(kVectorF3(x, 0.0f, 0.0f));
        controller.tick(1.0f / 60.0f, transform, record);
        return avtest::describe(record);
    }

    // Belongs to the object manager; the fixture only looks at it.
    aPath* path = nullptr;
    kCollisionComponent collision;
    aScriptedAvatarController controller;
};

TEST_F(ScriptedControllerTest, APathIsWalkedToItsEndWaypointAndThenReportedComplete)
{
    EXPECT_FALSE(controller.isActive());
    controller.followPatrolPath(kToken("Route"), 0, 2, true, 0.75f);
    EXPECT_FALSE(controller.isActive()) << "a verb waits for the next tick";

    // Each tick: the avatar's x, then the record.
    const struct
    {
        // The turn line is the waypoint minus the avatar's position, not normalised: at x = 4
        // heading for 10 it is 6, and at x = 10 heading for 20 it is 10. The number in
        // onPathWaypointReached is the waypoint just reached, sent in the same tick that turns to
        // the next one. The end waypoint gets no such message, only onPathComplete a tick later. A
        // record holds one speed, so the first tick shows 0.75 and not the 0 written before it.
        float x;
        tLines lines;
    } ticks[] = {
        // Started: the old (no) action ends with speed 0, then the walk
        // heads for waypoint 0, where the avatar already is.
        {0.0f, {"turn 0,0,0", "speed 0.75"}},
        // Waypoint 0 reached: on to 10.
        {0.0f, {"turn 10,0,0", "speed 0.75", "cmd message_broadcast(string:onPathWaypointReached,int:0)"}},
        {4.0f, {"turn 6,0,0", "speed 0.75"}},
        {10.0f, {"turn 10,0,0", "speed 0.75", "cmd message_broadcast(string:onPathWaypointReached,int:1)"}},
        // The end waypoint reached: nothing this tick, the end at the next.
        {20.0f, {}},
        {20.0f, {"speed 0", "cmd message_broadcast(string:onPathComplete)"}},
        {20.0f, {}},
    };
    int n = 0;
    // The rows form one walk and depend on each other: a row moved or left out changes what the
    // later ones should give.
    for (const auto& t : ticks)
    {
        EXPECT_EQ(tickAt(t.x), t.lines) << "tick " << n;
        ++n;
    }
    EXPECT_FALSE(controller.isActive());
    EXPECT_FALSE(controller.pathIsValid()) << "the iterator went back to the path";
}

TEST_F(ScriptedControllerTest, EqualStartAndEndWaypointsEndAtTheTickAfterTheStart)
{
    // The avatar stands at -30, far from waypoint 1 at x = 10, yet no turn line appears: with
    // equal ends there is nothing to walk, and the position does not matter.
    controller.followPatrolPath(kToken("Route"), 1, 1, false, 0.5f);
    EXPECT_EQ(tickAt(-30.0f), (tLines{"speed 0"}));
    EXPECT_TRUE(controller.isActive());
    EXPECT_EQ(tickAt(-30.0f), (tLines{"speed 0", "cmd message_broadcast(string:onPathComplete)"}));
    EXPECT_FALSE(controller.isActive());
}

TEST_F(ScriptedControllerTest, AWalkBackwardsStepsDownTheWaypoints)
{
    // At x = 20 the avatar is already on waypoint 2, so the first turn is 0. The next tick reports
    // 2 and heads for waypoint 1, giving 10 - 20 = -10.
    controller.followPatrolPath(kToken("Route"), 2, 0, false, 1.0f);
    EXPECT_EQ(tickAt(20.0f), (tLines{"turn 0,0,0", "speed 1"}));
    EXPECT_EQ(tickAt(20.0f), (tLines{"turn -10,0,0", "speed 1",
                                     "cmd message_broadcast(string:onPathWaypointReached,int:2)"}));
}

TEST_F(ScriptedControllerTest, OnlyTheLastVerbBeforeATickIsStarted)
{
    controller.playAnimation(kToken("Wave"), 1.5f);
    controller.playAnimation(kToken("Bow"), 2.0f);
    // Wave leaves no trace: the second request replaced it before a tick could start it.
    EXPECT_EQ(tickAt(0.0f), (tLines{"speed 0", "var scriptedAnimationToPlay=string:Bow",
                                    "var scriptedAnimationPlaySpeed=float:2"}));
    EXPECT_TRUE(controller.isActive());

    // A path verb after an animation verb: only the path starts, and the
    // playing animation is ended first.
    controller.playAnimation(kToken("Wave"), 1.0f);
    controller.followPatrolPath(kToken("Route"), 0, 2, true, 0.5f);
    // Both variable lines come from ending Bow, the animation that was running. The pending Wave
    // was replaced by the path verb and is never written.
    EXPECT_EQ(tickAt(0.0f), (tLines{"turn 0,0,0", "speed 0.5", "var scriptedAnimationToPlay=string:",
                                    "var scriptedAnimationPlaySpeed=float:1"}));
}

TEST_F(ScriptedControllerTest, AnAnimationEndFinishesOnlyAScriptedAnimation)
{
    controller.followPatrolPath(kToken("Route"), 0, 2, true, 0.5f);
    tickAt(0.0f);
    // An animation ending during a path action is ignored: the next tick goes on from waypoint 0
    // to waypoint 1 as usual.
    controller.onAnimationEnd(kToken("Walk"));
    EXPECT_EQ(tickAt(0.0f), (tLines{"turn 10,0,0", "speed 0.5",
                                    "cmd message_broadcast(string:onPathWaypointReached,int:0)"}));
    EXPECT_TRUE(controller.isActive());

    controller.playAnimation(kToken("Bow"), 1.0f);
    tickAt(0.0f);
    // The name passed in is not compared with the one playing: Idle ends the scripted Bow. The
    // variables are put back at the next tick, not in this call.
    controller.onAnimationEnd(kToken("Idle"));
    EXPECT_EQ(
        tickAt(0.0f),
        (tLines{"speed 0", "var scriptedAnimationToPlay=string:", "var scriptedAnimationPlaySpeed=float:1"}));
    EXPECT_FALSE(controller.isActive());
}

TEST_F(ScriptedControllerTest, AnUnknownPathLeavesAnActionThatWalksNothing)
{
    // One name has no object at all and the other has an object that is not a path. Both must
    // behave the same.
    for (const char* name : {"Nowhere", "Rock"})
    {
        SCOPED_TRACE(name);
        controller.followPatrolPath(kToken(name), 1, 2, true, 0.5f);
        EXPECT_EQ(tickAt(0.0f), (tLines{"speed 0"}));
        EXPECT_FALSE(controller.pathIsValid());
        EXPECT_TRUE(controller.isActive()) << "the action stays until a new verb or a reset";
        EXPECT_EQ(tickAt(0.0f), tLines{});

        // A new verb ends it as a path action.
        controller.playAnimation(kToken("Bow"), 1.0f);
        // Ending the path action broadcasts onPathComplete even though no path was ever held, so a
        // listener cannot take that message as proof of a finished walk.
        EXPECT_EQ(tickAt(0.0f), (tLines{"speed 0", "var scriptedAnimationToPlay=string:Bow",
                                        "var scriptedAnimationPlaySpeed=float:1",
                                        "cmd message_broadcast(string:onPathComplete)"}));
        aControllerCommandStructure record;
        // Without this reset Bow would still be running in the second round, whose first tick
        // would then also write the lines that end it.
        controller.processResetMessage(true, record);
    }
}

TEST_F(ScriptedControllerTest, AResetDropsBothActionsWithoutEndingThem)
{
    controller.playAnimation(kToken("Bow"), 1.0f);
    tickAt(0.0f);
    // At this point Bow is running and the path verb is waiting, so the reset has one action of
    // each kind to drop.
    controller.followPatrolPath(kToken("Route"), 0, 2, true, 0.5f);
    aControllerCommandStructure record;
    controller.processResetMessage(true, record);
    EXPECT_TRUE(avtest::describe(record).empty());
    EXPECT_FALSE(controller.isActive());
    EXPECT_EQ(tickAt(0.0f), tLines{}) << "the dropped path verb does not start";
}

TEST_F(ScriptedControllerTest, AnEmptyPathNameKeepsThePathHeld)
{
    ASSERT_TRUE(controller.setPatrolPath(kToken("Route")));
    // The pointer is kept to show that the empty name leaves the same iterator in place instead of
    // taking a new one. A name that is not a path, tried below, returns false and drops the path
    // already held.
    aPathIterator* iterator = controller.getPathIterator();
    ASSERT_NE(iterator, nullptr);
    EXPECT_TRUE(controller.setPatrolPath(kToken()));
    EXPECT_EQ(controller.getPathIterator(), iterator);
    EXPECT_EQ(controller.getPatrolPath(), path);

    EXPECT_FALSE(controller.setPatrolPath(kToken("Rock")));
    EXPECT_FALSE(controller.pathIsValid());
    EXPECT_EQ(controller.getPatrolPath(), nullptr);
}

TEST_F(ScriptedControllerTest, TugOfWarInputIsLeftToTheContest)
{
    aTOWController_Analog analog;
    aTOWController_Button button;
    controller.updateTOWController(analog, button);
    // getInputOverride() clears the flag it returns, so each of these two checks uses up its flag.
    // The second read of analog gives false for that reason, and the order of the lines matters.
    EXPECT_TRUE(analog.getInputOverride());
    EXPECT_TRUE(button.getInputOverride());
    EXPECT_FALSE(analog.getInputOverride()) << "reading clears the flag";
}
} // namespace
